/*
 * Checks how BuildDefaultPrintout turns a resource, a four-byte mode word followed by a payload,
 * into a snapshot stream standing at its start. Small helpers build such resources from a sample
 * snapshot: stored, deflated, padded, cut short or filled with garbage. Other tests load the
 * built-in resource, compare its raw bytes, read its one page back record by record and draw the
 * metafile found there to count dark pixels. The fixture records message boxes, so a test can
 * require either silence or an exact text.
 */
#include "previewer/DefaultPrintout.h"

#include "platform/core/MessageBox.h"
#include "platform/core/Resources.h"
#include "platform/gdi/RasterSurface.h"
#include "platform/pictures/ByteView.h"
#include "platform/pictures/Metafile.h"
#include "tests/snapshot/RecordDump.h"
#include "tests/support/SnapshotBytes.h"

#include <QGuiApplication>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>

namespace {

using previewer::BuildDefaultPrintout;
using Bytes = std::vector<std::uint8_t>;

Bytes sampleSnapshot() {
    testing_support::SnapshotFileBuilder file;
    file.emptyPages(2);
    return file.finish();
}

// The mode goes into the first of four bytes, so mode 2 becomes 02 00 00 00, which reads back as a
// little-endian 32-bit 2. Only modes up to 255 survive the cast.
Bytes resourceOf(std::uint32_t mode, const Bytes& payload) {
    Bytes bytes{static_cast<std::uint8_t>(mode), 0, 0, 0};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// The sign of windowBits picks the framing: 15 writes a zlib header and checksum around the data,
// -15 writes the bare deflate stream. The buffer is sized from deflateBound, so a single deflate
// call with Z_FINISH can complete the stream, and total_out then trims the unused tail.
Bytes deflated(const Bytes& data, int windowBits) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, data.size()) + 16);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Appends zeros up to the next multiple of 4: 10 bytes become 12, while 12 stay 12.
Bytes padded(Bytes bytes) {
    while (bytes.size() % 4 != 0) {
        bytes.push_back(0);
    }
    return bytes;
}

class DefaultPrintoutTest : public ::testing::Test {
protected:
    platform::RecordingMessageBoxService boxes;
    // Takes the recorder declared above it, so the two members must keep this order: boxes is
    // constructed first and destroyed last.
    platform::ScopedMessageBoxService scope{boxes};
};

TEST_F(DefaultPrintoutTest, StoredCompressedAndBareDeflatePayloadsGiveTheSameSnapshot) {
    const Bytes snapshot = sampleSnapshot();
    struct Case {
        const char* what;
        Bytes resource;
    };
    const Case cases[] = {
        {"stored, mode 2", padded(resourceOf(2, snapshot))},
        {"zlib stream, mode 1", padded(resourceOf(1, deflated(snapshot, 15)))},
        {"bare deflate stream, mode 1", padded(resourceOf(1, deflated(snapshot, -15)))},
    };
    for (const Case& c : cases) {
        const auto printout = BuildDefaultPrintout(std::span<const std::uint8_t>(c.resource));
        ASSERT_NE(printout, nullptr) << c.what;
        EXPECT_EQ(printout->position(), 0) << c.what;
        // A deflate stream marks its own end, so padding behind it adds nothing to the output. A
        // stored payload has no such mark, so its expected bytes run to the end of the resource.
        Bytes expected = snapshot;
        if (std::string(c.what).starts_with("stored")) {
            expected = Bytes(c.resource.begin() + 4, c.resource.end()); // padding is kept as it is
        }
        EXPECT_EQ(printout->bytes(), expected) << c.what;
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DefaultPrintoutTest, TheBuiltInResourceIsStoredPaddedAndStartsWithTheHeader) {
    const auto resource = platform::FindResource(previewer::kDefaultPrintoutResource, 10);
    ASSERT_TRUE(resource);
    const platform::ByteView raw(*resource);
    EXPECT_EQ(raw.u32(0), 2U) << "mode word: stored";
    EXPECT_EQ(raw.size() % 4, 0U);
    EXPECT_LT(raw.size(), 8192U) << "a small sample";

    const auto printout = BuildDefaultPrintout();
    ASSERT_NE(printout, nullptr);
    EXPECT_TRUE(boxes.shown.empty());
    const Bytes& bytes = printout->bytes();
    // The four-iterator form also compares lengths, so the printout must be exactly the resource
    // without its mode word, padding included.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), resource->begin() + 4, resource->end()));
    const std::string title = "Vellumcrafter Report";
    ASSERT_GT(bytes.size(), 4 + title.size());
    // The fourth byte, 20, is the length of the title that follows it.
    EXPECT_EQ((Bytes(bytes.begin(), bytes.begin() + 4)), (Bytes{0x5A, 0xE1, 0x07, 20}));
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 4 + 20), title);
}

/// Dark pixels of the surface inside a box given in inches.
int inkIn(const platform::gdi::RasterSurface& page, double left, double top, double right,
          double bottom) {
    int dark = 0;
    // Inches become pixels at 96 to the inch, cut to whole numbers, with the right and bottom
    // edges left out: 1.5 to 7.0 covers columns 144 to 671.
    for (int y = int(top * 96); y < int(bottom * 96); ++y) {
        for (int x = int(left * 96); x < int(right * 96); ++x) {
            const platform::gdi::Color c = page.getPixel({x, y});
            // A pixel is dark when its three channels add up to less than 300, an average below
            // 100 of 255, so faint antialiased edges don't count.
            dark += (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 3 * 100 ? 1 : 0;
        }
    }
    return dark;
}

TEST_F(DefaultPrintoutTest, TheBuiltInPageIsTheStateDumpAndOneMetafileOverThePage) {
    const auto printout = BuildDefaultPrintout();
    ASSERT_NE(printout, nullptr);
    snapshot::TSnapshotInput input;
    input.SetStreamMode(snapshot::smUser);
    // The input gets a plain pointer, and the printout is used again below, so it has to stay
    // alive as long as the input reads from it.
    input.AttachStream(printout.get());
    ASSERT_NO_THROW(input.BeginRun());
    ASSERT_EQ(input.PageCount(), 1);
    EXPECT_EQ(input.SnapshotHeader().version, 2017);
    EXPECT_EQ(input.SnapshotHeader().pageWidth, 8.5);
    EXPECT_EQ(input.SnapshotHeader().pageHeight, 11.0);

    const std::vector<testing_support::Record> page = testing_support::readPage(input, 1);
    const std::vector<int> dumpAndPicture = {41, 42, 43, 51, 52, 53, 63, 55, 57, 56, 58, 59, 60,
                                             61, 62, 54, 71, 72, 73, 74, 28, 29, 26, 27, 21, 82};
    // Has to be fatal: the fixed positions 3 and 24 and the lookup below rely on exactly this
    // sequence.
    ASSERT_EQ(testing_support::codesOf(page), dumpAndPicture);
    // Returns a value from the first record with the given code. The search result is used without
    // a check for the end, so ask only for codes in the list above.
    auto number = [&](int code, std::size_t index = 0) {
        const auto it = std::find_if(page.begin(), page.end(),
                                     [code](const auto& r) { return r.code == code; });
        return it->numbers.at(index);
    };
    EXPECT_EQ(number(41), 0xFFFFFF) << "white brush";
    EXPECT_EQ(number(42), snapshot::bsClear);
    EXPECT_EQ(number(43), 0) << "no pattern";
    EXPECT_EQ(page[3].texts.at(0), "Arial");
    EXPECT_FLOAT_EQ(float(number(54)), 10.0F / 72) << "10 points";
    EXPECT_GT(number(54, 1), 0) << "sample width measured";
    EXPECT_EQ(number(71), 0) << "black pen";
    EXPECT_EQ(number(72), snapshot::pmCopy);
    EXPECT_EQ(number(73), snapshot::psSolid);
    EXPECT_FLOAT_EQ(float(number(74)), 1.0F / 600);

    const testing_support::Record& picture = page[24];
    ASSERT_EQ(picture.graphics.size(), 1U);
    EXPECT_EQ(picture.graphics[0].kindByte, 2) << "a metafile with its data";
    EXPECT_EQ(picture.numbers, (std::vector<double>{0, 0, 8.5, 11}));

    // Nothing but twelve zero bytes (and the padding) follows the page.
    const Bytes& bytes = printout->bytes();
    // The reader stands just behind page 1 because readPage has consumed it. Padding adds at most
    // three bytes to the twelve zeros, hence 12 to 15 bytes left.
    const auto after = static_cast<std::size_t>(input.Reader().position());
    ASSERT_GE(bytes.size(), after + 12);
    EXPECT_LE(bytes.size(), after + 15);
    EXPECT_TRUE(std::all_of(bytes.begin() + after, bytes.end(), [](auto b) { return b == 0; }));

    // The picture is an enhanced metafile whose frame is the whole page, and drawn on a page
    // at 96 dpi it shows its three lines where a sample page has them and nothing elsewhere.
    const Bytes& emf = picture.graphics[0].data;
    const platform::ByteView file(emf);
    EXPECT_EQ(file.u32(0), 1U);
    EXPECT_EQ(file.u32(40), 0x464D4520U);
    EXPECT_EQ(file.u32(48), emf.size());
    // One inch is 2540 of these units: 8.5 x 2540 = 21590 and 11 x 2540 = 27940.
    EXPECT_EQ((std::vector<int>{file.i32(24), file.i32(28), file.i32(32), file.i32(36)}),
              (std::vector<int>{0, 0, 21590, 27940}))
        << "8.5 x 11 inches in hundredths of a millimetre";

    // QGuiApplication keeps using argc and argv for as long as it lives, so they are static rather
    // than temporaries.
    static int argc = 1;
    static char name[] = "printout-test";
    static char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    platform::TMetafile metafile;
    metafile.loadFromBytes(emf);
    // 816 x 1056 is 8.5 x 11 inches at 96 dpi, the scale inkIn assumes; change both together.
    auto sheet = std::make_unique<platform::gdi::RasterSurface>(816, 1056);
    metafile.stretchDraw(*sheet, {0, 0, 816, 1056});
    EXPECT_GT(inkIn(*sheet, 1.5, 3.9, 7.0, 4.6), 2000) << "the title";
    EXPECT_GT(inkIn(*sheet, 1.5, 5.2, 7.0, 5.5), 500) << "the hint";
    EXPECT_GT(inkIn(*sheet, 0.4, 10.3, 3.0, 10.55), 50) << "the form number";
    // The empty areas stop a tenth of an inch or more short of the text boxes above, and the last
    // one starts at 3.5 inches to leave out the form number at the lower left.
    EXPECT_EQ(inkIn(*sheet, 0, 0, 8.5, 3.8), 0);
    EXPECT_EQ(inkIn(*sheet, 0, 5.6, 8.5, 10.2), 0);
    EXPECT_EQ(inkIn(*sheet, 3.5, 10.2, 8.5, 11), 0);
    // Centred: as much title ink left of the middle as right of it.
    const int left = inkIn(*sheet, 0, 3.9, 4.25, 4.6);
    const int right = inkIn(*sheet, 4.25, 3.9, 8.5, 4.6);
    // The tolerance is a tenth of all the title's ink: with 3000 dark pixels, 1650 against 1350
    // still passes.
    EXPECT_NEAR(left, right, (left + right) / 10);
    sheet.reset();
}

TEST_F(DefaultPrintoutTest, MissingResourceAndBadSizeShowTheirMessages) {
    EXPECT_EQ(BuildDefaultPrintout(std::nullopt), nullptr);
    ASSERT_EQ(boxes.shown.size(), 1U);
    EXPECT_EQ(boxes.shown[0].text, "The resource can't be found!");
    EXPECT_EQ(boxes.shown[0].kind, platform::MessageKind::Information);
    EXPECT_EQ(boxes.shown[0].buttons, platform::MessageButtons::Ok);

    Bytes unpadded = padded(resourceOf(2, sampleSnapshot()));
    unpadded.insert(unpadded.end(), {0, 0}); // two bytes short of the next multiple of 4
    const auto printout = BuildDefaultPrintout(std::span<const std::uint8_t>(unpadded));
    // The recorder keeps earlier boxes, so the count goes from 1 to 2 and the new message is at
    // index 1.
    ASSERT_EQ(boxes.shown.size(), 2U);
    EXPECT_EQ(boxes.shown[1].text,
              "The resource size is not a multiple of 4.\r\nAdd padded bytes at the end of the "
              "vlmDefaultPrint file to insure a multiple of 4");
    EXPECT_EQ(boxes.shown[1].buttons, platform::MessageButtons::Cancel);
    ASSERT_NE(printout, nullptr) << "loading goes on";
    // Only the mode word is taken off; the two surplus bytes stay in the printout.
    EXPECT_EQ(printout->size(), static_cast<std::int64_t>(unpadded.size() - 4));
}

TEST_F(DefaultPrintoutTest, UndecodablePayloadKeepsWhatWasDecoded) {
    const Bytes snapshot = sampleSnapshot();
    Bytes cut = deflated(snapshot, 15);
    cut.resize(cut.size() / 2);
    // The padded resource is a temporary that ends with this statement, so the printout has to
    // hold its own bytes to be readable below.
    const auto printout =
        BuildDefaultPrintout(std::span<const std::uint8_t>(padded(resourceOf(1, cut))));
    ASSERT_NE(printout, nullptr);
    EXPECT_LT(printout->size(), static_cast<std::int64_t>(snapshot.size()));
    // Compares only as many bytes as were decoded, which relies on the output being no longer than
    // the snapshot.
    EXPECT_TRUE(std::equal(printout->bytes().begin(), printout->bytes().end(), snapshot.begin()));

    // 0xAB can't open a zlib stream, whose first byte has 8 in its low four bits. Even so a
    // printout at position 0 must come back, not null; its size is left open.
    const Bytes garbage = padded(resourceOf(1, Bytes(40, 0xAB)));
    const auto empty = BuildDefaultPrintout(std::span<const std::uint8_t>(garbage));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->position(), 0);
}

} // namespace
