// The page-image PNG writer: every pixel decodes to the colour and opacity it had, whichever
// PNG form the image's colours lead to, and the resolution travels with the file.
#include "platform/pictures/PngWriter.h"

#include "tests/support/PngImageData.h"
#include "tests/support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One picture and the PNG form expected for it. The image is computed from a function of x and y,
// so a case needs no fixture file and can be made in a size or format that sets off one particular
// path.
struct ImageCase {
    const char* name;
    QImage::Format format;
    int width, height;
    std::function<QRgb(int x, int y)> pixel;
    /// What the file should hold: palette indices or full colour samples, with or without alpha.
    bool palette;
    // Counts only when `palette` is false: an indexed image is expected to have colour type 3
    // whether or not its entries carry opacities.
    bool alpha;
};

// Builds the image through setPixel, which converts the QRgb to the image's own format, so the
// same kind of pixel function serves RGB32, ARGB32 and RGB888. An RGB32 image holds no opacity and
// reads back as opaque.
QImage made(const ImageCase& c) {
    QImage image(c.width, c.height, c.format);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            image.setPixel(x, y, c.pixel(x, y));
        }
    }
    // The two axes differ on purpose, so a writer that swapped them or wrote one value twice would
    // fail. 300 / 0.0254 rounds to 11811 and 96 / 0.0254 to 3780 dots per metre.
    image.setDotsPerMeterX(11811); // 300 dpi
    image.setDotsPerMeterY(3780);  // 96 dpi
    return image;
}

/// The colour type byte of the PNG's header.
int colourType(const std::vector<std::uint8_t>& png) {
    // Offset 25 follows from the PNG layout: 8 signature bytes, 4 of chunk length, 4 of chunk
    // type, 4 each for width and height, and 1 for the bit depth. Shorter data gives -1, which
    // matches no colour type.
    return png.size() > 25 ? png[25] : -1;
}

// The flags follow from the number of distinct colours, opacity included, so check the count when
// changing a size or a function. With width 257, x = 256 gives (0, 1, 9), which differs from (0,
// 0, 9) at x = 0 and makes the 257th colour. The icon case has 16 opacities plus the clear corner,
// 17 entries in all.
const ImageCase cases[] = {
    {"a page of black text on white: a few colours", QImage::Format_RGB32, 64, 40,
     [](int x, int y) { return (x + y) % 7 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255); }, true,
     false},
    {"exactly 256 colours still fit a palette", QImage::Format_RGB32, 256, 3,
     [](int x, int) { return qRgb(x, 255 - x, x / 2); }, true, false},
    {"257 colours do not", QImage::Format_RGB32, 257, 3,
     [](int x, int) { return qRgb(x % 256, x / 256, 9); }, false, false},
    {"a photograph-like gradient", QImage::Format_RGB32, 90, 70,
     [](int x, int y) { return qRgb(x * 2, y * 3, (x * y) % 256); }, false, false},
    {"one pixel", QImage::Format_RGB32, 1, 1, [](int, int) { return qRgb(1, 2, 3); }, true, false},
    {"an icon with transparent corners: a palette with opacities", QImage::Format_ARGB32, 16, 16,
     [](int x, int y) { return x < 4 && y < 4 ? qRgba(0, 0, 0, 0) : qRgba(200, 10, 10, 128 + x); },
     true, true},
    {"soft shadows over many colours", QImage::Format_ARGB32, 40, 40,
     [](int x, int y) { return qRgba(x * 6, y * 6, 7, (x * 40 + y) % 256); }, false, true},
    {"an opaque image with an alpha channel writes no alpha", QImage::Format_ARGB32, 20, 20,
     [](int x, int) { return qRgba(x, x, x, 255); }, true, false},
    // Rows that repeat in bands and differ from the next band only at their right end.
    {"bands of repeated rows, as margins and line spacing make them", QImage::Format_RGB32, 50, 30,
     [](int x, int y) {
         // Bands are four rows high: rows 0 to 3 and 4 to 7 agree up to x = 44 and differ from x =
         // 45 on, so a comparison of rows that stopped early would take them for equal.
         return x >= 45 && y / 4 % 2 == 1 ? qRgb(0, 0, 0)
                : x % 5 == 0              ? qRgb(128, 128, 128)
                                          : qRgb(255, 255, 255);
     },
     true, false},
    {"bands of repeated rows in full colour", QImage::Format_RGB32, 300, 30,
     [](int x, int y) { return x >= 290 ? qRgb(0, y / 4 * 30, 0) : qRgb(x % 256, x / 256, 9); },
     false, false},
    {"other pixel formats are converted", QImage::Format_RGB888, 30, 30,
     [](int x, int y) { return qRgb(x * 8, 0, y * 8); }, false, false},
    // Runs long enough to be written as copies of a zero byte rather than through zlib: a blank
    // page, runs between and after lines, in both forms, with rows whose last copy must be cut
    // short, wider than deflate's window, and one byte wide.
    {"a blank page", QImage::Format_RGB32, 816, 1056, [](int, int) { return qRgb(255, 255, 255); },
     true, false},
    {"long runs between lines and to the bottom", QImage::Format_RGB32, 260, 300,
     [](int x, int y) {
         // Leaves blank stretches of different lengths: 100 rows above the striped band, 96
         // between it and row 200, and 99 below. Row 200 itself is blank up to x = 250.
         return (y >= 100 && y < 104 && x % 3 == 0) || (y == 200 && x > 250) ? qRgb(0, 0, 0)
                                                                             : qRgb(255, 255, 255);
     },
     true, false},
    {"long runs in a row of 261 indices", QImage::Format_RGB32, 261, 200,
     [](int x, int y) { return y % 90 == 0 && x == 7 ? qRgb(1, 1, 1) : qRgb(9, 9, 9); }, true,
     false},
    {"long runs in full colour", QImage::Format_RGB32, 300, 200,
     [](int x, int y) { return y < 3 || y == 150 ? qRgb(x % 256, x / 256, y) : qRgb(x, 7, 7); },
     false, false},
    {"long runs with transparency", QImage::Format_ARGB32, 300, 120,
     [](int x, int y) { return qRgba(x % 256, y > 60 ? 1 : 2, x / 256, x % 200); }, false, true},
    {"rows wider than the compression window", QImage::Format_RGB32, 11000, 8,
     [](int x, int y) { return y == 0 ? qRgb(x % 256, x / 256, 3) : qRgb(x % 256, x / 256, 4); },
     false, false},
    {"a column one pixel wide", QImage::Format_RGB32, 1, 20000,
     [](int, int y) { return y == 10000 ? qRgb(0, 0, 0) : qRgb(255, 255, 255); }, true, false},
};

// Holds no state; it only gives the suite its parameter type.
class PngWriterCases : public testing::TestWithParam<ImageCase> {};

// Checks the form first, by header byte and inflated size, and then the content, by decoding with
// Qt's own PNG reader rather than with code of the writer.
TEST_P(PngWriterCases, DecodesToTheSamePixelsInTheExpectedForm) {
    const ImageCase& c = GetParam();
    const QImage image = made(c);
    const std::vector<std::uint8_t> png = platform::encodePng(image);
    ASSERT_FALSE(png.empty());
    // The palette is asked about first because it takes precedence over alpha. The numbers are PNG
    // colour types: 3 indexed, 6 colour with alpha, 2 colour alone.
    const int expectedType = c.palette ? 3 : c.alpha ? 6 : 2;
    EXPECT_EQ(colourType(png), expectedType);

    const std::size_t sampleBytes = c.palette ? 1 : c.alpha ? 4 : 3;
    // The extra byte is the filter type that PNG puts before a row. Samples are 8 bits wide even
    // for two colours, so the row of 261 indices takes 262 bytes and an opaque full-colour row of
    // 300 pixels takes 901.
    const std::size_t rowBytes = sampleBytes * static_cast<std::size_t>(c.width) + 1;
    // Runs written without zlib must still add up to the exact size of the image data; a copy cut
    // at the wrong place would leave it too long or too short.
    EXPECT_EQ(
        testing_support::inflatedPngImageData(png, rowBytes * static_cast<std::size_t>(c.height))
            .size(),
        rowBytes * static_cast<std::size_t>(c.height));

    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(png.data(), static_cast<int>(png.size()), "PNG"));
    ASSERT_EQ(decoded.size(), image.size());
    EXPECT_EQ(decoded.dotsPerMeterX(), 11811);
    EXPECT_EQ(decoded.dotsPerMeterY(), 3780);
    // Both sides go to one format with separate opacity, so a palette image and a full-colour one
    // compare by value, and the colour of half-transparent pixels is compared unscaled.
    const QImage want = image.convertToFormat(QImage::Format_ARGB32);
    const QImage got = decoded.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < want.height(); ++y) {
        for (int x = 0; x < want.width(); ++x) {
            // ASSERT ends the case at the first wrong pixel; an EXPECT could report hundreds of
            // thousands for the blank page.
            ASSERT_EQ(got.pixel(x, y), want.pixel(x, y)) << "at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Images, PngWriterCases, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<ImageCase>& param) {
                             // GoogleTest allows only letters, digits and underscores here, so the
                             // descriptive `name` cannot serve. The index is the position in
                             // `cases`, starting at 0, so inserting a case renumbers those after
                             // it.
                             return "Case" + std::to_string(param.index);
                         });

TEST(PngWriter, WritesTheFileAndReportsOneThatCannotBeWritten) {
    testing_support::TempDir dir;
    QImage image(5, 5, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    const std::string path = (dir.path() / "page.png").string();
    ASSERT_TRUE(platform::writePng(image, path));
    const QImage back(QString::fromStdString(path));
    EXPECT_EQ(back.pixel(4, 4), qRgb(10, 20, 30));

    // The parent folder does not exist, and the writer must report that by returning false rather
    // than create it.
    EXPECT_FALSE(platform::writePng(image, (dir.path() / "missing" / "page.png").string()));
    // A null image must fail before a file is left behind, hence the check for existence that
    // follows.
    EXPECT_FALSE(platform::writePng(QImage(), (dir.path() / "null.png").string()));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "null.png"));
    EXPECT_TRUE(platform::encodePng(QImage()).empty());
}

} // namespace
