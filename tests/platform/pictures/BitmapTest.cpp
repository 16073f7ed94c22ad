// BMP files and bare DIBs in every depth and coding, decoded and drawn.
#include "platform/pictures/Bitmap.h"

#include "platform/gdi/RasterSurface.h"
#include "platform/pictures/Dib.h"
#include "tests/platform/pictures/PictureTestSupport.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace pictures_test;

constexpr std::uint32_t kR = 0xFF0000, kG = 0x00FF00, kB = 0x0000FF, kW = 0xFFFFFF, kK = 0x000000;

// The dib's leading values are width, height, bits per pixel and compression, followed by the
// colour table, the channel masks and the rows.
struct DibCase {
    const char* name;
    DibSpec dib;
    std::vector<std::uint32_t> expected; // 0xRRGGBB, top row first, 3 × 2
};

Bytes le16(std::initializer_list<unsigned> values) {
    ByteWriter w;
    for (unsigned v : values) {
        w.u16(v);
    }
    return w.bytes;
}

Bytes le32(std::initializer_list<std::uint32_t> values) {
    ByteWriter w;
    for (std::uint32_t v : values) {
        w.u32(v);
    }
    return w.bytes;
}

// Rows are listed top first, for bottom-up and top-down bitmaps alike; rawBits instead holds the
// coded bytes in stored order, bottom row first.
std::vector<DibCase> dibCases() {
    const std::vector<std::uint32_t> palette{kR, kG, kB, kW, kK};
    const std::vector<std::uint32_t> picture{kR, kG, kB, kW, kK, kR};
    std::vector<DibCase> cases;
    // The highest bit is the leftmost pixel: A0 is 1010 0000, so its first three pixels are 1, 0,
    // 1, or white, black, white.
    cases.push_back(
        {"1 bit", {3, 2, 1, 0, {kK, kW}, {}, {{0xA0}, {0x60}}}, {kW, kK, kW, kK, kW, kW}});
    // Two pixels share a byte, high half first: 01 20 reads as 0, 1, 2 and a filler, which the
    // palette turns into red, green, blue.
    cases.push_back({"4 bit", {3, 2, 4, 0, palette, {}, {{0x01, 0x20}, {0x34, 0x00}}}, picture});
    cases.push_back({"8 bit", {3, 2, 8, 0, palette, {}, {{0, 1, 2}, {3, 4, 0}}}, picture});
    // Each channel has five bits, and the full value 31 must widen to 255; a plain shift by three
    // would give 248 and fail.
    cases.push_back(
        {"16 bit 5-5-5",
         {3, 2, 16, 0, {}, {}, {le16({0x7C00, 0x03E0, 0x001F}), le16({0x7FFF, 0, 0x7C00})}},
         picture});
    // Compression 3 means that the three masks say where red, green and blue lie. Green has six
    // bits here.
    cases.push_back({"16 bit 5-6-5 bit fields",
                     {3,
                      2,
                      16,
                      3,
                      {},
                      {0xF800, 0x07E0, 0x001F},
                      {le16({0xF800, 0x07E0, 0x001F}), le16({0xFFFF, 0, 0xF800})}},
                     picture});
    // Pixel bytes run blue, green, red, so 0, 0, 255 is red.
    cases.push_back({"24 bit",
                     {3,
                      2,
                      24,
                      0,
                      {},
                      {},
                      {{0, 0, 255, 0, 255, 0, 255, 0, 0}, {255, 255, 255, 0, 0, 0, 0, 0, 255}}},
                     picture});
    cases.push_back(
        {"32 bit", {3, 2, 32, 0, {}, {}, {le32({kR, kG, kB}), le32({kW, kK, kR})}}, picture});
    // The masks put red in the lowest byte, so 0x0000FF is red here, whereas the plain 32-bit case
    // reads it as blue.
    cases.push_back({"32 bit fields in RGB byte order",
                     {3,
                      2,
                      32,
                      3,
                      {},
                      {0x0000FF, 0x00FF00, 0xFF0000},
                      {le32({0x0000FF, 0x00FF00, 0xFF0000}), le32({kW, kK, 0x0000FF})}},
                     picture});
    DibSpec topDown{3,
                    2,
                    24,
                    0,
                    {},
                    {},
                    {{0, 0, 255, 0, 255, 0, 255, 0, 0}, {255, 255, 255, 0, 0, 0, 0, 0, 255}}};
    topDown.topDown = true;
    cases.push_back({"24 bit top-down", topDown, picture});
    DibSpec core{3, 2, 8, 0, palette, {}, {{0, 1, 2}, {3, 4, 0}}};
    core.coreHeader = true;
    // A core header has no field for the number of colours, so an 8-bit bitmap must bring all 256
    // entries; the added ones are black.
    core.colours.resize(256, 0);
    cases.push_back({"8 bit core header", core, picture});
    DibSpec rle8{3, 2, 8, 1, palette, {}, {}};
    // Bottom row as runs, top row in absolute mode, then end of bitmap.
    rle8.rawBits = {1, 3, 1, 4, 1, 0, 0, 0, 0, 3, 0, 1, 2, 0, 0, 1};
    cases.push_back({"RLE8", rle8, picture});
    DibSpec rle4{3, 2, 4, 2, palette, {}, {}};
    // Runs take their colour from the high half of the byte first, so 1,30 is one pixel of colour
    // 3. The three literal pixels fill two bytes, already an even number, so no filler follows.
    rle4.rawBits = {1, 0x30, 1, 0x40, 1, 0x00, 0, 0, 0, 3, 0x01, 0x20, 0, 1};
    cases.push_back({"RLE4", rle4, picture});
    DibSpec rleDelta{3, 2, 8, 1, palette, {}, {}};
    // A delta skips the bottom row's first two pixels; skipped pixels take colour 0.
    rleDelta.rawBits = {0, 2, 2, 0, 1, 4, 0, 0, 3, 1, 0, 1};
    cases.push_back({"RLE8 with delta", rleDelta, {kG, kG, kG, kR, kR, kK}});
    return cases;
}

std::vector<std::uint32_t> pixelsOf(const QImage& image) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            out.push_back(image.pixel(x, y) & 0xFFFFFF);
        }
    }
    return out;
}

// A packed bitmap has no file header giving the offset of its bits, so the decoder must work that
// out from the header, masks and colour table. Running both forms checks both routes.
TEST(Dib, DecodesEveryDepthAndCodingFromFileAndPackedForm) {
    for (const DibCase& c : dibCases()) {
        SCOPED_TRACE(c.name);
        const Bytes file = bmpFile(c.dib);
        EXPECT_EQ(pixelsOf(platform::decodeBmpFile(file)), c.expected);
        EXPECT_EQ(pixelsOf(platform::decodePackedDib(packedDib(c.dib))), c.expected);
    }
}

TEST(Dib, ShortColourTableLeavesMissingEntriesBlack) {
    // Index 7 points beyond the two colours supplied.
    DibSpec dib{3, 1, 8, 0, {kR, kG}, {}, {{0, 1, 7}}};
    EXPECT_EQ(pixelsOf(platform::decodePackedDib(packedDib(dib))),
              (std::vector<std::uint32_t>{kR, kG, kK}));
}

TEST(Dib, KeepsAlphaOnlyWhenAsked) {
    // The top byte 80 is the alpha; when it is not asked for, the pixel must come out opaque, with
    // FF in its place.
    const DibSpec dib{1, 1, 32, 0, {}, {}, {le32({0x80112233})}};
    const Bytes info = dibInfo(dib), bits = dibBits(dib);
    EXPECT_EQ(platform::decodeDib(info, bits, true).pixel(0, 0), 0x80112233u);
    EXPECT_EQ(platform::decodeDib(info, bits, false).pixel(0, 0), 0xFF112233u);
}

TEST(Dib, RejectsWhatIsNoBitmapWithoutReadingPastIt) {
    DibSpec good{3, 2, 24, 0, {}, {}, {{0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}}};
    // Changes a copy, so each case starts from the valid bitmap and has just one thing wrong.
    auto with = [&good](auto change) {
        DibSpec s = good;
        change(s);
        return bmpFile(s);
    };
    Bytes truncated = bmpFile(good);
    // The format pads rows of 9 bytes to 12, so dropping four takes more than the three bytes of
    // padding.
    truncated.resize(truncated.size() - 4);
    Bytes huge = bmpFile(good);
    ByteWriter dims;
    dims.i32(200000).i32(200000);
    // Width and height follow the 14-byte file header and the 4-byte header size, hence offset 18.
    // Their product, 40,000,000,000 pixels, does not fit in 32 bits.
    std::copy(dims.bytes.begin(), dims.bytes.end(), huge.begin() + 18);
    const std::vector<std::pair<const char*, Bytes>> cases{
        {"empty", {}},
        {"file header only", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"not BM", with([](DibSpec&) {}).size() > 0 ? Bytes{'X', 'M', 1, 2, 3} : Bytes{}},
        {"zero width", with([](DibSpec& s) { s.width = 0; })},
        {"depth 3", with([](DibSpec& s) { s.bitCount = 3; })},
        {"unknown compression", with([](DibSpec& s) { s.compression = 9; })},
        {"RLE8 at 24 bits", with([](DibSpec& s) { s.compression = 1; })},
        {"bits cut short", truncated},
        {"200000 x 200000 pixels", huge},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // The two entry points report failure differently: the decoder returns a null image, while
        // the bitmap class throws and must stay empty.
        EXPECT_TRUE(platform::decodeBmpFile(bytes).isNull());
        platform::TBitmap bitmap;
        EXPECT_THROW(bitmap.loadFromBytes(bytes), platform::EInvalidGraphic);
        EXPECT_TRUE(bitmap.empty());
    }
}

TEST(Bitmap, LoadsWhatQtWritesAndDrawsItStretched) {
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, 0xFFFF0000);
    image.setPixel(1, 0, 0xFF00FF00);
    image.setPixel(0, 1, 0xFF0000FF);
    image.setPixel(1, 1, 0xFFFFFFFF);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "BMP"));
    const Bytes bytes(data.begin(), data.end());

    // The 2 × 2 picture fills a square of 20 pixels, 10 for each source pixel. The points probed
    // lie well inside each quarter, away from the seams at 20, and two lie outside, where the page
    // stays white.
    const auto surface = render(1, bytes, 40, 40, {10, 10, 30, 30});
    EXPECT_EQ(surface->getPixel({12, 12}), kRed);
    EXPECT_EQ(surface->getPixel({27, 12}), kGreen);
    EXPECT_EQ(surface->getPixel({12, 27}), kBlue);
    EXPECT_EQ(surface->getPixel({5, 5}), kWhite);
    EXPECT_EQ(surface->getPixel({31, 31}), kWhite);
}

TEST(Bitmap, AndModeCombinesWithThePage) {
    ensureGuiApplication();
    platform::TBitmap bitmap;
    bitmap.loadFromBytes(bmpFile({1, 1, 24, 0, {}, {}, {{0x00, 0xFF, 0xFF}}})); // yellow
    platform::gdi::RasterSurface surface(10, 10);
    surface.setBrush({platform::gdi::bsSolid, platform::gdi::rgb(0, 255, 255), {}});
    surface.fillRect({0, 0, 10, 10}); // cyan
    // SRCAND combines bit by bit: yellow FFFF00 and cyan 00FFFF leave 00FF00, green.
    bitmap.stretchBits(surface, {0, 0, 10, 10}, platform::gdi::SRCAND,
                       platform::gdi::StretchMode::Halftone);
    EXPECT_EQ(surface.getPixel({5, 5}), kGreen);
}

TEST(Graphic, FactoryMakesTheClassOfEachKind) {
    EXPECT_TRUE(dynamic_cast<platform::TBitmap*>(platform::createGraphic(1).get()));
    EXPECT_NE(platform::createGraphic(2), nullptr);
    EXPECT_NE(platform::createGraphic(3), nullptr);
    // 0 and 4 lie just outside the known kinds 1 to 3 and give a null pointer, not an exception.
    EXPECT_EQ(platform::createGraphic(4), nullptr);
    EXPECT_EQ(platform::createGraphic(0), nullptr);
}

} // namespace
