/*
 * Plays snapshot bytes through a TPagePlayer onto a recording surface and compares the surface
 * calls, the texts and the player's state with what the pages should give. The bytes come from a
 * TReportFiler by way of written(), from the built-in printout, or record by record from a
 * SnapshotFileBuilder, which can also lay down old, odd and damaged records. Playback ties stream,
 * device and player together, and its play() starts the run on first use and hands a failure back
 * as text to compare. Player state such as the destination filter lasts across pages of a run, so
 * the order in which pages are played matters.
 */
#include "platform/core/Errors.h"
#include "platform/core/Stream.h"
#include "previewer/DefaultPrintout.h"
#include "snapshot/PagePlayer.h"
#include "snapshot/RPFiler.h"
#include "tests/snapshot/CanvasFixture.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/FailureText.h"
#include "tests/support/SnapshotBytes.h"

#include <gmock/gmock.h>

namespace {

using namespace snapshot;
using testing::ElementsAre;
using testing_support::failureOf;
using testing_support::HeaderSpec;
using testing_support::RecordingDevice;
using testing_support::RecordingSurface;
using testing_support::SnapshotFileBuilder;
using Calls = std::vector<std::string>;

/// The whole drawing of one report, as the operations a test gives it.
using Drawing = std::function<void(TBaseReport&)>;

/// A player over snapshot bytes, drawing on a recording surface as the screen preview does.
class Playback {
public:
    // The player gets only the addresses of the device and the stream, which therefore have to
    // live as long as it does. The dpi turns the inches of the records into the pixels the tests
    // expect: at the default 100, a coordinate of 3 is drawn at 300.
    explicit Playback(std::vector<std::uint8_t> bytes, int dpi = 100,
                      TDestination destination = rdPreview)
        : stream(std::move(bytes))
        , device(surface, dpi)
        , player(destination) {
        player.SetDevice(&device);
        player.SetStreamMode(smUser);
        player.AttachStream(&stream);
        // The callback captures this, so a Playback must stay where it was built; a copy's player
        // would still add its texts to the first object.
        player.OnTextOutput = [this](std::string_view text) {
            texts.emplace_back(text);
        };
    }
    // The body runs before any member is destroyed, so the run ends while the stream and device
    // are still there, also when a test stopped early at a failed ASSERT.
    ~Playback() { player.EndRun(); }

    /// Starts the run and plays the pages, giving the failure message or "no failure".
    std::string play(std::initializer_list<std::uint16_t> pages) {
        // The run is begun only if none is going on, since a second BeginRun is refused. A test
        // can thus call play() again to add pages to the same run, or call it with no pages to
        // begin the run alone.
        return failureOf([&] {
            if (!player.Printing()) {
                ASSERT_NO_THROW(player.BeginRun());
            }
            for (const std::uint16_t page : pages) {
                player.PlayPage(page);
            }
        });
    }
    Calls calls(std::initializer_list<std::string_view> prefixes) const {
        return testing_support::callsStartingWithAny(surface, prefixes);
    }

    // The order of these members matters: the device is built on the surface, and the player,
    // declared after all three, is destroyed before the stream and device it points to.
    platform::TMemoryStream stream;
    RecordingSurface surface;
    RecordingDevice device;
    TPagePlayer player;
    // Grows over the whole run and is not emptied between pages or calls of play().
    std::vector<std::string> texts;
};

/// Bytes of a report written by the snapshot writer on a device of `dpi`.
std::vector<std::uint8_t> written(const std::vector<Drawing>& pages, int dpi = 100) {
    // Measures text at the same dpi as the device the bytes are later played on, if the caller
    // passes the same number to both. The sample widths recorded with the fonts depend on it.
    testing_support::MeasuringDevice device(dpi);
    platform::TMemoryStream out;
    TReportFiler filer;
    filer.SetDevice(&device);
    filer.SetStream(&out);
    filer.SetLineBuffering(false);
    filer.BeginDoc();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // BeginDoc has already opened the first page, so a new one is started only before the
        // second and later drawings. Two drawings give one NewPage and two pages.
        if (i > 0) {
            filer.NewPage();
        }
        pages[i](filer);
    }
    filer.EndDoc();
    return out.bytes();
}

/// Every kind of drawing the writer records.
void everyKind(TBaseReport& r) {
    // Pen, brush, font and mode settings stay in force for the calls after them, so moving a line
    // changes what later shapes and texts look like. The round trip runs this one function on both
    // sides, which keeps its two results comparable after such a change.
    const TGraphicRef bitmap(gkBitmap, testing_support::bmpFileBytes(3, 2, 0x336699));
    r.SetPenWidth(3);
    r.SetPenColor(0x0000FF);
    r.SetBrushColor(0x00FF00);
    r.SetBrushStyle(bsCross);
    r.Rectangle(1, 1, 2, 2);
    r.Ellipse(2.5, 1, 3.5, 2.25);
    r.ShadeBox(1, 3, 2, 3.5);
    r.RoundRect(4, 1, 5, 2, 0.25, 0.125);
    r.Arc(1, 4, 2, 5, 2, 4, 1, 5);
    r.Chord(1, 4, 2, 5, 2, 4, 1, 5);
    r.Pie(1, 4, 2, 5, 2, 4, 1, 5);
    const std::vector<TPagePoint> points = {{1, 6}, {2, 6}, {1.5, 7}};
    r.Polygon(points);
    r.Polyline(points);
    r.MoveTo(3, 6);
    r.LineTo(4, 6.5);
    // Set after the first rectangle and before the second, so that rectangles are drawn under two
    // frame modes.
    r.SetFrameMode(fmOutset);
    r.Rectangle(5, 5, 6, 6);
    r.FillRect({{6, 1}, {7, 2}});
    r.FrameRect({{6, 3}, {7, 4}});
    r.DrawFocusRect({{6, 5}, {7, 6}});
    r.FloodFill(6.5, 1.5, 0x00FF00, fsSurface);
    r.BitmapAtScale(bitmap, 1, 8, 2, 3);
    r.SetBitmapAndMode(true);
    r.BitmapInRect(bitmap, 2, 8, 3, 9);
    r.BrushCopy({{3, 8}, {4, 9}}, bitmap, {{0, 0}, {0.03, 0.02}}, 0x996633);
    r.SetFontName("Times New Roman");
    r.SetFontBold(true);
    r.SetFontColor(0x800000);
    r.SetLineY(9.5);
    r.TextFromLeft("Left", 1);
    r.SetFontBold(false);
    r.SetFontUnderline(true);
    r.TextCentered("Centre", 4);
    r.SetFontRotation(90);
    r.TextToRight("Right", 7);
    // Back to upright, so the justified and the clipped text are not turned by 90 degrees as well.
    r.SetFontRotation(0);
    r.SetTextBKMode(bkOpaque);
    r.SetBkColor(0xEEEEEE);
    r.SetFontSuperscript(true);
    r.TextJustified("spread these words", 1, 5);
    r.SetFontSuperscript(false);
    r.TextRect({{1, 10}, {3, 10.5}}, 1.1, 10.4, "clipped");
}

TEST(PlaybackRoundTripTest, ReplaysWhatTheWriterRecordedAsDirectDrawingWouldDraw) {
    // At 64 pixels per inch every width the writer records is exact in single precision, so
    // no font is fitted smaller on the way back.
    constexpr int kDpi = 64;
    // Writer and player use the same dpi; with two different ones the pixel coordinates and font
    // heights could not match the direct drawing.
    Playback playback(written({everyKind}, kDpi), kDpi);
    ASSERT_EQ(playback.play({1}), "no failure");

    // The reference result: the same calls made on a canvas that draws straight to a device, with
    // no file in between. The two call lists are then compared whole, so an extra, lost or
    // reordered call fails the test.
    RecordingSurface directSurface;
    RecordingDevice directDevice(directSurface, kDpi);
    testing_support::TestCanvas direct;
    direct.SetDevice(&directDevice);
    direct.BeginDoc();
    everyKind(direct);
    direct.EndDoc();

    EXPECT_EQ(playback.surface.calls(), directSurface.calls());
    // Each text arrives once and whole, including the justified one, whose words are spread out
    // when drawn.
    EXPECT_THAT(playback.texts,
                ElementsAre("Left", "Centre", "Right", "spread these words", "clipped"));
}

TEST(PlaybackRoundTripTest, ReplaysTheBuiltInPrintout) {
    const std::unique_ptr<platform::TMemoryStream> builtin = previewer::BuildDefaultPrintout();
    ASSERT_NE(builtin, nullptr);
    // The default 100 pixels per inch fixes the limits below: 10 points are 10/72 inch, or 13.9
    // pixels, so the height may be 14 at most, and a pen of 1/600 inch is 0.17 pixel, which
    // becomes 0.
    Playback playback(builtin->bytes());
    ASSERT_EQ(playback.play({1}), "no failure");
    EXPECT_EQ(playback.player.PageCount(), 1);
    EXPECT_EQ(playback.player.Brush().Style, bsClear);
    EXPECT_EQ(playback.player.Brush().Color, 0xFFFFFF);
    EXPECT_EQ(playback.player.Font().Name, "Arial");
    // 10 points, made smaller where the writer's sample was narrower than this device's.
    EXPECT_LE(playback.player.FontHeightPixels(), 14);
    EXPECT_EQ(playback.player.Pen().Width, 0); // 1/600 inch at 100 pixels per inch
    // The metafile drew something.
    EXPECT_GT(playback.surface.calls().size(), 10U);
}

// --- Destination filter, orientation, variables ----------------------------------------------

TEST(PlaybackStateTest, KeepsTheDestinationFilterFromPageToPage) {
    // Page 1 switches to printer only and never switches back. On page 2 the fill at 1 inch is
    // still under that filter, and the one at 3 inches comes after opAnyDestination has lifted it,
    // so the preview shows only the second.
    SnapshotFileBuilder file;
    file.page();
    file.out.u8(opOnlyPrinter);
    file.endPage();
    file.page();
    file.out.u8(opFillRect).f32(1).f32(1).f32(2).f32(2);
    file.out.u8(opAnyDestination);
    file.out.u8(opFillRect).f32(3).f32(3).f32(4).f32(4);
    file.endPage();
    Playback preview(file.finish());
    ASSERT_EQ(preview.play({1, 2}), "no failure");
    EXPECT_THAT(preview.calls({"fillRect"}), ElementsAre("fillRect(300,300,400,400)"));

    // With the printer as destination the filter lets everything through, so both fills are drawn.
    Playback printer(file.finish(), 100, rdPrinter);
    ASSERT_EQ(printer.play({1, 2}), "no failure");
    EXPECT_EQ(printer.calls({"fillRect"}).size(), 2U);
}

TEST(PlaybackStateTest, EachPageHasItsOwnSizeAndTheHeaderKeepsTheHeaders) {
    struct Case {
        const char* what;
        std::int16_t version;
        bool pagesHaveSizes;
    };
    const Case cases[] = {
        {"pages with their sizes", 2017, true},
        {"pages before page sizes", 1999, false},
    };
    // These values, like the header's 7 and 9, are exact in single precision, so they can be
    // compared with EXPECT_EQ. No page has the header's size, so a mix-up of the two would show.
    struct Size {
        float width;
        float height;
    };
    const Size pages[] = {{14, 8.5F}, {5, 4}, {8.5F, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeaderSpec header;
        header.version = c.version;
        header.pageWidth = 7;
        header.pageHeight = 9;
        SnapshotFileBuilder file(header);
        for (const Size& size : pages) {
            file.page(size.width, size.height).endPage();
        }
        Playback playback(file.finish());
        // Begins the run without playing a page; the loop below then plays them one at a time.
        ASSERT_EQ(playback.play({}), "no failure");
        // Played forward and back again: the size comes from the page, never from the last one.
        for (const std::uint16_t n : {1, 2, 3, 2, 1}) {
            SCOPED_TRACE(testing::Message() << "page " << n);
            playback.player.PlayPage(n);
            const TPagePosition& page = playback.player.PagePosition();
            // Page numbers start at 1 and the array at 0. In the 1999 file the pages carry no
            // size, so each of them takes the header's 7 by 9.
            const Size expected = c.pagesHaveSizes ? pages[n - 1] : Size{7, 9};
            EXPECT_EQ(page.pageWidth, expected.width);
            EXPECT_EQ(page.pageHeight, expected.height);
            EXPECT_EQ(playback.player.SnapshotHeader().pageWidth, 7);
            EXPECT_EQ(playback.player.SnapshotHeader().pageHeight, 9);
        }
    }
}

TEST(PlaybackStateTest, ChangesTheOrientationOnlyAfterThePage) {
    SnapshotFileBuilder file;
    file.emptyPages(1);
    file.page();
    // The record stands before the fill, in the middle of the page. Once the page is over, the new
    // orientation has reached both player and device, and the pending one is back at poDefault.
    file.out.u8(opNextOrientation).u8(poLandScape);
    file.out.u8(opFillRect).f32(1).f32(1).f32(2).f32(2);
    file.endPage();
    Playback playback(file.finish());
    ASSERT_EQ(playback.play({1}), "no failure");
    playback.player.OnTextOutput = nullptr;
    const int before = playback.device.GetOrientation();
    ASSERT_EQ(playback.play({2}), "no failure");
    EXPECT_EQ(before, poPortrait); // the header's, untouched by page 1
    EXPECT_EQ(playback.player.Orientation(), poLandScape);
    EXPECT_EQ(playback.player.PendingOrientation(), poDefault);
    EXPECT_EQ(playback.device.GetOrientation(), poLandScape);
}

TEST(PlaybackStateTest, ClearsThePatternBitmapWithFlagZero) {
    const std::vector<std::uint8_t> bmp = testing_support::bmpFileBytes(2, 2, 0);
    SnapshotFileBuilder file;
    file.page();
    // Flag 1 is followed by a graphic block: its kind, the size in bytes, then the bitmap file
    // itself.
    file.out.u8(opBrushBitmap).u8(1).u8(gkBitmap).i32(static_cast<std::int32_t>(bmp.size()));
    file.out.bytes.insert(file.out.bytes.end(), bmp.begin(), bmp.end());
    file.out.u8(opFillRect).f32(1).f32(1).f32(2).f32(2);
    // With flag 0 the record ends here, with no graphic block after it. The second fill makes the
    // player set the brush again, which shows that the image is gone while style and colour are
    // unchanged.
    file.out.u8(opBrushBitmap).u8(0);
    file.out.u8(opFillRect).f32(1).f32(1).f32(2).f32(2);
    file.endPage();
    Playback playback(file.finish());
    ASSERT_EQ(playback.play({1}), "no failure");
    EXPECT_TRUE(playback.player.Brush().Bitmap.empty());
    EXPECT_THAT(playback.calls({"setBrush"}),
                ElementsAre("setBrush(bsSolid,0xFFFFFF,image(2x2))", "setBrush(bsSolid,0xFFFFFF)"));
}

TEST(PlaybackTokensTest, ExpandsMacrosAndFollowsVariableLinks) {
    SnapshotFileBuilder file;
    file.emptyPages(1);
    file.page();
    // A link points at the slot-size byte of its target. From the start of the record that is 1
    // byte for the code, then 6 for the name: a length byte and the five letters.
    const std::int32_t third = file.out.offset() + 1 + 6; // after code and the name "Third"
    file.out.u8(opVariable).text("Third").u8(5).u8(5).raw("value");
    const std::int32_t second = file.out.offset() + 1 + 7;
    // A link fills a 4-byte slot with an offset, marked by 254 or 255 in place of the value's
    // length. "Second" gives the offset of "Third" as it is under 254, and "First" the negated
    // offset of "Second" under 255, so "First" reaches "value" in two steps.
    file.out.u8(opVariable).text("Second").u8(4).u8(254).i32(third);
    file.out.u8(opVariable).text("First").u8(4).u8(255).i32(-second);
    file.out.u8(opTextLeft).f32(1).text("Page \xFD$RPCM11 of \xFD$RPCM10").f32(1);
    // The literal is split because f is a hex digit and would otherwise become part of the escape
    // before it. The name is written "first" but finds "First", as upper and lower case are not
    // told apart.
    file.out.u8(opTextLeft)
        .f32(2)
        .text("[\xFD$RPCV\xFC"
              "first\xFB]")
        .f32(1);
    // This token has no closing \xFB. The text is still drawn, but as an empty string.
    file.out.u8(opTextLeft)
        .f32(3)
        .text("\xFD$RPCV\xFC"
              "Sec")
        .f32(1);
    file.endPage();
    // One page before and five after the played one make the 7 of "Page 2 of 7".
    file.emptyPages(5);
    Playback playback(file.finish());
    ASSERT_EQ(playback.play({2}), "no failure");
    EXPECT_THAT(playback.texts, ElementsAre("Page 2 of 7", "[value]", ""));
    EXPECT_EQ(playback.player.GetVariable("SECOND"), "value");
}

// The title comes before the page count in the file, yet reads it as a page's texts do.
TEST(PlaybackTokensTest, ExpandsTheTitleWithTheRunsValues) {
    HeaderSpec header;
    header.title = "Claim, \xFD$RPCM10 pages, on \xFD$RPCM13";
    SnapshotFileBuilder file(header);
    file.emptyPages(7);
    Playback playback(file.finish());
    // No page is played, so the title has to be expanded by the start of the run alone.
    ASSERT_EQ(playback.play({}), "no failure");
    EXPECT_EQ(playback.player.SnapshotHeader().Title,
              "Claim, 7 pages, on " + playback.device.DeviceName());
}

// A text is drawn with all its tokens replaced, or not at all.
TEST(PlaybackTokensTest, DrawsTextsWholeOrFailsThem) {
    const std::string value(kMaxVariableSlot, 'v');
    const std::string token = "\xFD$RPCV\xFCx\xFB";
    std::string longest;
    std::string longestDrawn;
    // The token is 9 bytes long and each one is drawn as kMaxVariableSlot bytes, so this builds
    // the longest expansion that plain variables can give a text of the permitted length.
    while (longest.size() + token.size() <= static_cast<std::size_t>(kMaxStringLength)) {
        longest += token;
        longestDrawn += value;
    }
    longest += std::string(kMaxStringLength - longest.size(), '.');
    // The text now has its full length, so the remainder by the token's length is the number of
    // dots added. With a limit of 100, for example, there would be 11 tokens and 100 % 9 = 1 dot.
    longestDrawn += std::string(longest.size() % token.size(), '.');
    SnapshotFileBuilder file;
    file.page();
    file.out.u8(opVariable).text("x").u8(kMaxVariableSlot).u8(kMaxVariableSlot).raw(value);
    const std::string loop = "\xFD$RPCV\xFCloop\xFB";
    const auto loopLength = static_cast<std::uint8_t>(loop.size());
    // The variable's value is a token that names the variable itself, so replacing it would never
    // come to an end.
    file.out.u8(opVariable).text("Loop").u8(loopLength).u8(loopLength).raw(loop);
    file.out.u8(opTextLeft).f32(1).text(longest).f32(1);
    file.out.u8(opTextLeft).f32(2).text("[\xFD$RPCV\xFCLoop\xFB]").f32(1);
    file.out.u8(opTextLeft).f32(3).text("after").f32(1);
    file.endPage();
    Playback playback(file.finish());
    EXPECT_EQ(playback.play({1}), "Token expansion out of range in report file.");
    EXPECT_FALSE(playback.player.Aborted());
    // Only the longest text got through. The looping one fails before anything of it is drawn, and
    // that ends the page, so "after" is not reached either.
    ASSERT_EQ(playback.texts.size(), 1U);
    EXPECT_EQ(playback.texts[0].size(), longestDrawn.size());
    // Compared inside EXPECT_TRUE so that a failure does not print both of these very long texts.
    EXPECT_TRUE(playback.texts[0] == longestDrawn);
}

// --- Fitting fonts to the writer's samples ---------------------------------------------------

struct SampleCase {
    // The width in inches that the writer measured for its sample text, and the font height in
    // pixels the player should settle on.
    float sampleWidth;
    int pixels;
};

class FitFontTest : public testing::TestWithParam<SampleCase> {};

TEST_P(FitFontTest, ShrinksTheFontUntilTheSampleFits) {
    // At 64 pixels per inch a 10-pixel font has bytes 5 pixels wide: the 70-byte sample is
    // 5.46875 inches, at 9 pixels 4.375, and at 8 pixels no narrower.
    SnapshotFileBuilder file;
    file.page();
    // 10/64 inch is exactly 10 pixels at 64 per inch, the height the fitting starts from.
    file.out.u8(opFontSize).f32(10.0F / 64).f32(GetParam().sampleWidth);
    file.endPage();
    Playback playback(file.finish(), 64);
    ASSERT_EQ(playback.play({1}), "no failure");
    EXPECT_EQ(playback.player.FontHeightPixels(), GetParam().pixels);
}

// A sample exactly as wide as the recorded width counts as fitting, hence 10 for 5.46875 and 9 for
// 4.375. For a width of 5, 5.46875 is too wide and 4.375 fits, which gives 9.
INSTANTIATE_TEST_SUITE_P(Cases, FitFontTest,
                         testing::Values(SampleCase{5.46875F, 10}, SampleCase{6, 10},
                                         SampleCase{5, 9}, SampleCase{4.375F, 9},
                                         // no gain from 9 to 8 pixels: back to the record's 10
                                         SampleCase{4, 10}));

// --- Old files and odd records ---------------------------------------------------------------

TEST(PlaybackFormatTest, ReadsTheRecordsOfOldVersions) {
    HeaderSpec header;
    header.signature = 'Q';
    SnapshotFileBuilder file(header);
    file.page();
    // Half an inch would be 50 pixels; the next record replaces it with 0.25 inch, the 25 pixels
    // expected below. Reading a sample width here would swallow the first bytes of that record.
    file.out.u8(opFontSize).f32(0.5F); // no sample width before 2000
    file.out.u8(opFontAll).text("Courier New").i32(0xFF).u8(fpFixed).f32(0.25F);
    file.out.u8(1).u8(0).u8(1).u8(0); // bold, italic, underline, strike-out; no rotation
    file.out.u8(opTextLeft).f32(1).text("old").f32(1);
    file.endPage();
    Playback playback(file.finish());
    ASSERT_EQ(playback.play({1}), "no failure");
    EXPECT_EQ(playback.player.Font().Name, "Courier New");
    EXPECT_TRUE(playback.player.Font().Bold);
    EXPECT_TRUE(playback.player.Font().Underline);
    EXPECT_EQ(playback.player.FontHeightPixels(), 25);
    // The old font record carries no character set, and the player reports 1 for it.
    EXPECT_EQ(playback.player.Font().CharSet, 1);
    EXPECT_THAT(playback.texts, ElementsAre("old"));
}

TEST(PlaybackFormatTest, PassesOverRecordsThatDrawNothingHere) {
    SnapshotFileBuilder file;
    file.page();
    // Each of these records has to be read to its exact end, though it draws nothing. One byte too
    // many or too few and the fill at the end would be misread, so that single call shows the
    // player kept in step.
    file.out.u8(opCopyRect);
    for (int i = 0; i < 9; ++i) {
        file.out.i32(7);
    }
    file.out.u8(opDraw).u8(gkOther).i32(3).u8(1).u8(2).u8(3).f32(1).f32(1);
    file.out.u8(opEncodedImage).i32(4).i32(0x0A0D4E50).text("PNG").f32(1).f32(1).f32(2).f32(2);
    file.out.u8(opDeviceData).text("ESC");
    file.out.u8(opDeviceDataBlock).i32(3).u8(1).u8(2).u8(3);
    // The scale has no effect on the fill after it: 1 inch is still 100 pixels.
    file.out.u8(opScaleX).f32(50);
    file.out.u8(opFillRect).f32(1).f32(1).f32(2).f32(2);
    file.endPage();
    Playback playback(file.finish());
    ASSERT_EQ(playback.play({1}), "no failure");
    EXPECT_EQ(playback.surface.calls(), Calls({"fillRect(100,100,200,200)"}));
}

// --- Damaged input ---------------------------------------------------------------------------

struct DamageCase {
    // The name becomes part of the test's name, records writes what follows the page's start, and
    // aborted tells whether the player is to be left in the aborted state or merely to report the
    // failure.
    std::string name;
    std::function<void(testing_support::SnapshotBytes&)> records;
    std::string message;
    bool aborted;
};

class DamagedPageTest : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedPageTest, EndsInTheFormatsMessages) {
    SnapshotFileBuilder file;
    file.page();
    // No endPage() follows, so a case that wants the page's end code after its record writes the
    // 82 itself.
    GetParam().records(file.out);
    Playback playback(file.finish());
    EXPECT_EQ(playback.play({1}), GetParam().message);
    EXPECT_EQ(playback.player.Aborted(), GetParam().aborted);
    if (GetParam().aborted) {
        // The next drawing ends the run silently.
        EXPECT_THROW(playback.player.FillRect({}), platform::EAbort);
        EXPECT_FALSE(playback.player.Printing());
    }
}

// Only a wrong record code aborts the player. Data that runs out, a negative count or a graphic of
// the wrong kind fails the page without aborting, even where the message is the same, as with the
// polygon count of -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedPageTest,
    testing::Values(
        DamageCase{"invalid_code", [](auto& out) { out.u8(38); },
                   "Unexpected code found in report file.", true},
        DamageCase{"page_record_inside", [](auto& out) { out.u8(opPageStart); },
                   "Unexpected code found in report file.", true},
        DamageCase{"truncated_point", [](auto& out) { out.u8(opMoveTo).f32(1); },
                   "Stream read error", false},
        DamageCase{"no_page_end", [](auto& out) { out.u8(opBkColor).i32(0); }, "Stream read error",
                   false},
        DamageCase{"negative_polygon_count", [](auto& out) { out.u8(opPolygon).i16(-1); },
                   "Unexpected code found in report file.", false},
        DamageCase{"huge_polygon_count",
                   [](auto& out) { out.u8(opPolyline).i16(32767).f32(1).f32(1).u8(82); },
                   "Stream read error", false},
        DamageCase{"huge_data_block",
                   [](auto& out) { out.u8(opDeviceDataBlock).i32(0x7FFFFFFF).u8(82); },
                   "Stream read error", false},
        DamageCase{"icon_as_bitmap",
                   [](auto& out) {
                       // Complete but for its kind: size, data, rectangle and page end are all in
                       // order, so the failure can only come from an icon standing where a bitmap
                       // is needed.
                       out.u8(opBitmapInRect).u8(gkIcon).i32(1).u8(0);
                       out.f32(1).f32(1).f32(2).f32(2).u8(82);
                   },
                   "Invalid class typecast", false}),
    [](const testing::TestParamInfo<DamageCase>& p) { return p.param.name; });

TEST(PlaybackRunTest, RefusesPagesOutsideARunAndInputChangesDuringOne) {
    SnapshotFileBuilder file;
    file.emptyPages(2);
    Playback playback(file.finish());
    EXPECT_EQ(failureOf([&] { playback.player.PlayPage(1); }),
              "Invalid method call.  Vellumcrafter is not printing.");
    // Begins the run that the refusals below depend on and leaves page 2 as the current page.
    ASSERT_EQ(playback.play({2}), "no failure");
    EXPECT_EQ(failureOf([&] { playback.player.SetStreamMode(smFile); }),
              "Invalid method call.  Vellumcrafter already printing.");
    EXPECT_EQ(failureOf([&] { playback.player.BeginRun(); }),
              "Invalid method call.  Vellumcrafter already printing.");
    // The refused calls changed nothing: the run is still at page 2.
    EXPECT_EQ(playback.player.PagePosition().pageNumber, 2);
}

} // namespace
