/*
 * Drives a TReportFiler through its runs, reads the resulting snapshot back with TSnapshotInput
 * and compares record codes, operands and link offsets. Pages come back as lists of records that
 * open with the codes in stateDump and end with one closing record, so withDump and drawnCodes add
 * or strip that frame before a comparison. Whole-run tests use the fixture's writer and memory
 * stream, while table-driven tests call writeOnePage, which builds a new writer per case so that
 * recorded state does not carry over. Many expectations rest on one rule: a changed attribute is
 * compared with what was last recorded, and its record comes out ahead of the next drawing.
 */
#include "platform/core/Errors.h"
#include "platform/core/MessageBox.h"
#include "snapshot/RPFiler.h"
#include "snapshot/SnapshotInput.h"
#include "tests/snapshot/MeasuringDevice.h"
#include "tests/snapshot/RecordDump.h"
#include "tests/support/FailureText.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::TMemoryStream;
using snapshot::TGraphicRef;
using snapshot::TReportFiler;
using testing_support::codesOf;
using testing_support::Record;

using testing_support::failureOf;

// The opening state of every page, in the order a reader expects it.
const std::vector<int> stateDump = {41, 42, 43, 51, 52, 53, 63, 55, 57, 56, 58, 59,
                                    60, 61, 62, 54, 71, 72, 73, 74, 28, 29, 26, 27};

// Leaves the page-end code to the caller, so a comparison with a full page must put 82 last in
// `after`. For example, withDump({82}) is the 24 state codes plus the page end, 25 codes in total.
std::vector<int> withDump(std::vector<int> after) {
    std::vector<int> codes = stateDump;
    codes.insert(codes.end(), after.begin(), after.end());
    return codes;
}

/// The codes between the opening state and the page end.
std::vector<int> drawnCodes(const std::vector<Record>& page) {
    std::vector<int> codes = codesOf(page);
    // Strips the opening state by its length, without comparing codes, so the page must hold at
    // least the 24 state records and the closing one. The braces select the iterator-range
    // constructor, because vector iterators do not convert to int.
    return {codes.begin() + static_cast<std::ptrdiff_t>(stateDump.size()), codes.end() - 1};
}

// Gives a reference into `page`, so the vector has to outlive the result; keep the return value of
// page(n) in a variable first. For a code that belongs to the opening state, the first match is
// the state record, even if the page changes that attribute later.
const Record& firstOf(const std::vector<Record>& page, int code) {
    for (const Record& record : page) {
        if (record.code == code) {
            return record;
        }
    }
    // Throwing makes the test fail with the missing code in the message, where returning a default
    // record would let operand checks run on made-up data.
    throw std::runtime_error("no record " + std::to_string(code));
}

// A literal passed here loses its terminating zero, so the length of the graphic data equals the
// number of visible characters.
std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

/// The records of page `n` of a snapshot held in `bytes`.
std::vector<Record> pageOf(const std::vector<std::uint8_t>& bytes, std::uint16_t n) {
    // Declared before `input`, which is given its address, so that it is destroyed after it.
    // Opening a new input per call also keeps the result independent of where an earlier read
    // stopped.
    TMemoryStream copy(bytes);
    snapshot::TSnapshotInput input;
    input.SetStreamMode(snapshot::smUser);
    input.AttachStream(&copy);
    input.BeginRun();
    return testing_support::readPage(input, n);
}

/// Writes a one-page snapshot with a writer of its own and gives the page's records.
std::vector<Record> writeOnePage(preview::TRPBaseDevice& device,
                                 const std::function<void(TReportFiler&)>& draw,
                                 snapshot::TAccuracyMethod method = snapshot::amAppearance) {
    // Stands before the writer because the writer is given its address and must be destroyed
    // first.
    TMemoryStream stream;
    TReportFiler writer;
    writer.SetDevice(&device);
    writer.SetStream(&stream);
    // Decides whether texts may become positioned records (33) or stay plain ones. It is set ahead
    // of BeginDoc, so it holds for the whole page.
    writer.SetAccuracyMethod(method);
    writer.BeginDoc();
    draw(writer);
    writer.EndDoc();
    return pageOf(stream.bytes(), 1);
}

// Holds one writer for the whole test, so settings made before or during one run carry into the
// next run of the same test. The objects the writer points to are declared before it, which makes
// them outlive it.
class ReportFilerTest : public ::testing::Test {
protected:
    ReportFilerTest() {
        filer.SetDevice(&device);
        filer.SetStream(&out);
    }

    /// Opens what the writer wrote with the playback engine's input.
    snapshot::TSnapshotInput& reopen() {
        copy_ = std::make_unique<TMemoryStream>(out.bytes());
        input_ = std::make_unique<snapshot::TSnapshotInput>();
        input_->SetStreamMode(snapshot::smUser);
        input_->AttachStream(copy_.get());
        EXPECT_NO_THROW(input_->BeginRun());
        return *input_;
    }
    std::vector<Record> page(std::uint16_t n) { return pageOf(out.bytes(), n); }
    /// Writes one page with `draw` and gives its records.
    std::vector<Record> onePage(const std::function<void()>& draw) {
        // Reads page 1 from the start of `out`, so a test that calls this twice has to clear `out`
        // in between, or the earlier snapshot would still stand in front.
        filer.BeginDoc();
        draw();
        filer.EndDoc();
        return page(1);
    }

    platform::RecordingMessageBoxService boxes;
    // Has to follow `boxes`, which it refers to: members are destroyed in reverse order, so the
    // scope ends while the service still exists.
    platform::ScopedMessageBoxService scope{boxes};
    // The 100 is the resolution in pixels per inch, so expected widths in inches are pixel counts
    // divided by 100.
    testing_support::MeasuringDevice device{100};
    TMemoryStream out;
    TReportFiler filer;

private:
    // Declared before `input_`, which reads from it, so that at the end of the test the input goes
    // first.
    std::unique_ptr<TMemoryStream> copy_;
    std::unique_ptr<snapshot::TSnapshotInput> input_;
};

// The page count and the forward links are not known when the header and a page start are written,
// so correct values here show that the writer went back and filled them in.
TEST_F(ReportFilerTest, WritesTheHeaderAndPatchesCountAndLinks) {
    filer.SetTitle("Claim 42");
    filer.SetPageSize(8.5, 14);
    filer.SetOrientation(snapshot::poLandScape);
    filer.SetPrinterSettings({.bin = 7,
                              .collate = true,
                              .duplex = snapshot::dupVertical,
                              .copies = 2,
                              .paperSize = 5,
                              .outputFile = "out.prn"});
    filer.BeginDoc();
    filer.NewPage();
    // A size set in the middle of a page applies from the next page on: page 2 is still 14 high
    // below, and page 3 is the first with width 11.
    filer.SetPageSize(11, 8.5);
    filer.NewPage();
    filer.EndDoc();

    ASSERT_GE(out.bytes().size(), 3U);
    EXPECT_EQ(out.bytes()[0], 0x5A);
    // The version is stored low byte first: 0xE1 + 0x07 * 256 = 225 + 1792 = 2017, the value the
    // header gives below.
    EXPECT_EQ(out.bytes()[1], 0xE1);
    EXPECT_EQ(out.bytes()[2], 0x07);

    snapshot::TSnapshotInput& input = reopen();
    const snapshot::TSnapshotHeader& header = input.SnapshotHeader();
    EXPECT_EQ(header.version, 2017);
    EXPECT_EQ(header.Title, "Claim 42");
    EXPECT_EQ(header.pageCount, 3);
    EXPECT_EQ(header.firstPage, 1);
    // No page range was set, so the header carries the default range of 1 to 9999 and not the real
    // last page, which is 3.
    EXPECT_EQ(header.lastPage, 9999);
    EXPECT_EQ(header.orientation, snapshot::poLandScape);
    EXPECT_EQ(header.printer.bin, 7);
    EXPECT_TRUE(header.printer.collate);
    EXPECT_EQ(header.printer.duplex, snapshot::dupVertical);
    EXPECT_EQ(header.printer.copies, 2);
    EXPECT_EQ(header.printer.paperSize, 5);
    EXPECT_EQ(header.printer.outputFile, "out.prn");

    // Collects the stream position of the three pages first, so that the links can be compared
    // with real positions. A link of 0 marks the missing neighbour before the first page and after
    // the last.
    std::vector<std::int64_t> offsets;
    for (std::uint16_t n = 1; n <= 3; ++n) {
        input.GotoPage(n);
        EXPECT_EQ(input.PagePosition().pageNumber, n);
        offsets.push_back(input.PagePosition().current);
    }
    input.GotoPage(1);
    EXPECT_EQ(input.PagePosition().previous, 0);
    EXPECT_EQ(input.PagePosition().next, offsets[1]);
    input.GotoPage(2);
    EXPECT_EQ(input.PagePosition().previous, offsets[0]);
    EXPECT_EQ(input.PagePosition().next, offsets[2]);
    EXPECT_EQ(input.PagePosition().pageHeight, 14);
    input.GotoPage(3);
    EXPECT_EQ(input.PagePosition().next, 0);
    EXPECT_EQ(input.PagePosition().pageWidth, 11);
    input.GotoPage(1); // and back along the links
    EXPECT_EQ(input.PagePosition().pageNumber, 1);
}

// Page 1 gets its opening state at BeginDoc, before the setters run, so their changes follow as
// separate records. Page 2 opens with the changed values and needs no such records.
TEST_F(ReportFilerTest, OpensEveryPageWithTheWholeState) {
    filer.BeginDoc();
    filer.SetFontBold(true);
    filer.SetPenWidth(2);
    filer.SetBrushColor(0x00FF00);
    filer.Rectangle(1, 1, 2, 2);
    filer.NewPage();
    filer.EndDoc();

    // The brush has no pattern, so its colour change is 41 alone; bold brings a new sample width.
    EXPECT_EQ(codesOf(page(1)), withDump({41, 55, 54, 74, 18, 82}));
    EXPECT_EQ(codesOf(page(2)), withDump({82}));
    const std::vector<Record> second = page(2);
    // Code 55 is bold, set to true on page 1 and not touched since, so it has to appear as 1 in
    // the opening state of page 2.
    EXPECT_EQ(firstOf(second, 55).numbers, std::vector<double>{1});
    EXPECT_EQ(firstOf(second, 41).numbers, std::vector<double>{0x00FF00});
    EXPECT_FLOAT_EQ(firstOf(second, 74).numbers[0], 0.02F); // 2 pixels at 100 per inch
    EXPECT_EQ(firstOf(second, 51).texts, std::vector<std::string>{"Arial"});
    // 10 points at 100 pixels per inch are 14 pixels: 7 per byte, bold 8.
    const Record& size = firstOf(second, 54);
    // Record 54 holds the font size in inches, 10 / 72, followed by the width of kFontSampleText
    // in the current font. The width is why a change to bold brings a new 54 although the size
    // stays the same.
    EXPECT_FLOAT_EQ(size.numbers[0], static_cast<float>(10.0 / 72));
    EXPECT_FLOAT_EQ(size.numbers[1],
                    static_cast<float>(snapshot::kFontSampleText.size() * 8 / 100.0));
}

// Code 54 comes along with the changes that can alter the sample width, such as name, pitch,
// character set and style flags, but not with colour, rotation, alignment or superscript. Codes
// appear in the order in which the writer compares attributes, whatever the order of the setter
// calls.
TEST_F(ReportFilerTest, WritesStateOnlyWhenItDiffersFromTheRecordedState) {
    const TGraphicRef pattern(snapshot::gkBitmap, bytesOf("BMpattern"));
    struct Case {
        const char* name;
        // Runs between BeginDoc and the closing Rectangle, so a case that needs an intermediate
        // recorded state must draw something itself.
        std::function<void(TReportFiler&)> change;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"nothing", [](TReportFiler&) {}, {18}},
        {"same brush colour", [](TReportFiler& f) { f.SetBrushColor(0xFFFFFF); }, {18}},
        {"brush colour", [](TReportFiler& f) { f.SetBrushColor(0xFF); }, {41, 18}},
        {"brush style", [](TReportFiler& f) { f.SetBrushStyle(snapshot::bsCross); }, {42, 18}},
        {"brush pattern", [&](TReportFiler& f) { f.SetBrushBitmap(pattern); }, {43, 18}},
        {"colour of a patterned brush",
         [&](TReportFiler& f) {
             // The first Rectangle gets the pattern recorded. The colour change after it then
             // yields 41 and a second 43, since a patterned brush has its pattern written again
             // when its colour changes.
             f.SetBrushBitmap(pattern);
             f.Rectangle(0, 0, 1, 1);
             f.SetBrushColor(0xFF);
         },
         {43, 18, 41, 43, 18}},
        {"font name", [](TReportFiler& f) { f.SetFontName("Courier New"); }, {51, 54, 18}},
        {"font colour", [](TReportFiler& f) { f.SetFontColor(0xFF); }, {52, 18}},
        {"font pitch", [](TReportFiler& f) { f.SetFontPitch(snapshot::fpFixed); }, {53, 54, 18}},
        {"character set", [](TReportFiler& f) { f.SetFontCharset(2); }, {63, 54, 18}},
        {"bold", [](TReportFiler& f) { f.SetFontBold(true); }, {55, 54, 18}},
        {"italic", [](TReportFiler& f) { f.SetFontItalic(true); }, {57, 54, 18}},
        {"underline", [](TReportFiler& f) { f.SetFontUnderline(true); }, {56, 54, 18}},
        {"strike-out", [](TReportFiler& f) { f.SetFontStrikeOut(true); }, {58, 54, 18}},
        {"superscript", [](TReportFiler& f) { f.SetFontSuperscript(true); }, {59, 18}},
        {"subscript after superscript",
         [](TReportFiler& f) {
             // Turning subscript on turns superscript off. Because superscript was already
             // recorded by the Rectangle, the second shape needs both a 59 for the one going off
             // and a 60 for the one coming on.
             f.SetFontSuperscript(true);
             f.Rectangle(0, 0, 1, 1);
             f.SetFontSubscript(true);
         },
         {59, 18, 59, 60, 18}},
        {"rotation", [](TReportFiler& f) { f.SetFontRotation(90); }, {61, 18}},
        {"alignment", [](TReportFiler& f) { f.SetFontAlign(snapshot::faTop); }, {62, 18}},
        {"size", [](TReportFiler& f) { f.SetFontSize(12); }, {54, 18}},
        {"bold on and off again",
         [](TReportFiler& f) {
             // Both calls happen before a drawing, so bold equals the recorded value again by the
             // time it is compared, and neither 55 nor 54 is written.
             f.SetFontBold(true);
             f.SetFontBold(false);
         },
         {18}},
        {"several font changes",
         [](TReportFiler& f) {
             // The name and the italic flag both affect the sample width, yet a single 54 follows,
             // after the other font records, because the comparison is made once per drawing.
             f.SetFontName("Courier New");
             f.SetFontItalic(true);
             f.SetFontColor(0xFF);
         },
         {51, 52, 57, 54, 18}},
        {"pen",
         [](TReportFiler& f) {
             f.SetPen({0xFF, snapshot::pmXor, snapshot::psDot, 3});
         },
         {71, 72, 73, 74, 18}},
        {"scale", [](TReportFiler& f) { f.SetScaleX(50); }, {28, 18}},
        {"vertical scale", [](TReportFiler& f) { f.SetScaleY(50); }, {29, 18}},
        {"opaque text", [](TReportFiler& f) { f.SetTextBKMode(snapshot::bkOpaque); }, {26, 18}},
        {"background", [](TReportFiler& f) { f.SetBkColor(0); }, {27, 18}},
        {"bitmap AND mode", [](TReportFiler& f) { f.SetBitmapAndMode(true); }, {34, 18}},
        {"frame mode", [](TReportFiler& f) { f.SetFrameMode(snapshot::fmOutset); }, {35, 18}},
        {"line metrics", [](TReportFiler& f) { f.SetLineMetrics(0.1, 0.05, 0.2); }, {83, 18}},
    };
    for (const Case& c : cases) {
        const std::vector<Record> records = writeOnePage(device, [&](TReportFiler& writer) {
            c.change(writer);
            // The trailing shape makes pending state come out; its own code 18 closes each
            // expected list.
            writer.Rectangle(0, 0, 1, 1);
        });
        EXPECT_EQ(drawnCodes(records), c.expected) << c.name;
    }
}

// A coordinate is converted to inches, shifted by the origin and then scaled. For the ellipse that
// is (1 + 0.5) * 2 = 3, (2 + 1) * 0.5 = 1.5, (3 + 0.5) * 2 = 7 and (4 + 1) * 0.5 = 2.5.
TEST_F(ReportFilerTest, RecordsPointsWithOriginShiftAndScale) {
    const std::vector<Record> records = onePage([&] {
        filer.SetOrigin(0.5, 1);
        filer.SetScaleX(200);
        filer.SetScaleY(50);
        filer.Ellipse(1, 2, 3, 4);
        // The origin set in inches keeps its meaning after the switch to millimetres: 25.4 mm is 1
        // inch, and (1 + 0.5) * 2 gives 3. The corner sizes 2.54 and 5.08 are converted to 0.1 and
        // 0.2 but neither shifted nor scaled.
        filer.SetUnits(snapshot::unMM);
        filer.RoundRect(25.4, 25.4, 50.8, 50.8, 2.54, 5.08);
    });
    EXPECT_THAT(firstOf(records, 7).numbers, testing::ElementsAre(3, 1.5, 7, 2.5));
    EXPECT_THAT(firstOf(records, 20).numbers,
                testing::ElementsAre(3, 1, 5, 1.5, testing::DoubleNear(0.1, 1e-6),
                                     testing::DoubleNear(0.2, 1e-6)));
}

struct Segment {
    double x1, y1, x2, y2;
};

// Picks up a line where a move (12) is directly followed by a line record (11). An 11 that
// continues from the previous line without its own 12 is not counted, so this suits pages whose
// lines each start with a move.
std::vector<Segment> segmentsOf(const std::vector<Record>& records) {
    std::vector<Segment> segments;
    // Written as i + 1 < size, because size() - 1 would wrap around for an empty list.
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
        if (records[i].code == 12 && records[i + 1].code == 11) {
            segments.push_back({records[i].numbers[0], records[i].numbers[1],
                                records[i + 1].numbers[0], records[i + 1].numbers[1]});
        }
    }
    return segments;
}

// Horizontal and vertical lines are held back until the page ends and joined when they share a pen
// and lie on the same line, within a small tolerance.
TEST_F(ReportFilerTest, MergesBufferedLinesOnThePageEnd) {
    struct Line {
        double x1, y1, x2, y2;
        std::int32_t penColor = 0;
    };
    struct Case {
        const char* name;
        std::vector<Line> lines;
        std::vector<Segment> expected;
    };
    // Reversed input is put in ascending order first: 3 to 2 counts as 2 to 3 and joins 1 to 2.5
    // into 1 to 3. An offset of 0.00005 is bridged, along the line or across it, while 0.001 keeps
    // lines apart. A later line can join two earlier ones, as 2 to 3 does for 1 to 2 and 3 to 4.
    // Vertical lines come out ahead of horizontal ones.
    const Case cases[] = {
        {"touching", {{1, 1, 2, 1}, {2, 1, 3, 1}}, {{1, 1, 3, 1}}},
        {"overlapping and reversed", {{1, 1, 2.5, 1}, {3, 1, 2, 1}}, {{1, 1, 3, 1}}},
        {"contained", {{1, 1, 4, 1}, {2, 1, 3, 1}}, {{1, 1, 4, 1}}},
        {"gap within tolerance", {{1, 1, 2, 1}, {2.00005, 1, 3, 1}}, {{1, 1, 3, 1}}},
        {"gap", {{1, 1, 2, 1}, {2.001, 1, 3, 1}}, {{1, 1, 2, 1}, {2.001, 1, 3, 1}}},
        {"nearly the same line", {{1, 1, 2, 1}, {2, 1.00005, 3, 1.00005}}, {{1, 1, 3, 1}}},
        {"other line", {{1, 1, 2, 1}, {2, 1.001, 3, 1.001}}, {{1, 1, 2, 1}, {2, 1.001, 3, 1.001}}},
        {"joined by a third", {{1, 1, 2, 1}, {3, 1, 4, 1}, {2, 1, 3, 1}}, {{1, 1, 4, 1}}},
        {"vertical first",
         {{1, 1, 2, 1}, {5, 1, 5, 2}, {5, 2, 5, 3}},
         {{5, 1, 5, 3}, {1, 1, 2, 1}}},
        {"other pen", {{1, 1, 2, 1}, {2, 1, 3, 1, 0xFF}}, {{1, 1, 2, 1}, {2, 1, 3, 1}}},
    };
    for (const Case& c : cases) {
        const std::vector<Record> records = writeOnePage(device, [&](TReportFiler& writer) {
            for (const Line& line : c.lines) {
                writer.SetPenColor(line.penColor);
                writer.MoveTo(line.x1, line.y1);
                writer.LineTo(line.x2, line.y2);
            }
            // Returns to the colour already recorded. With the pen left at 0xFF, a pen record
            // could come ahead of the fill and the check for 8 as the first code would fail.
            writer.SetPenColor(0);
            writer.FillRect({{0, 0}, {1, 1}}); // drawn before the buffered lines
        });
        const std::vector<int> drawn = drawnCodes(records);
        ASSERT_FALSE(drawn.empty()) << c.name;
        // Code 8 is the fill, which was called last; finding it first proves that the lines were
        // held back.
        EXPECT_EQ(drawn.front(), 8) << c.name;
        const std::vector<Segment> segments = segmentsOf(records);
        // Stops the test on a count mismatch, as the loop below indexes both lists with the same
        // i.
        ASSERT_EQ(segments.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            EXPECT_FLOAT_EQ(segments[i].x1, static_cast<float>(c.expected[i].x1)) << c.name;
            EXPECT_FLOAT_EQ(segments[i].y1, static_cast<float>(c.expected[i].y1)) << c.name;
            EXPECT_FLOAT_EQ(segments[i].x2, static_cast<float>(c.expected[i].x2)) << c.name;
            EXPECT_FLOAT_EQ(segments[i].y2, static_cast<float>(c.expected[i].y2)) << c.name;
        }
    }
}

// MoveTo writes nothing by itself; the position goes out as a 12 when a line needs it. The
// buffered line therefore comes after the rectangle, with its own 12 at the page end.
TEST_F(ReportFilerTest, WritesLinesThatNeedNoBufferAtOnce) {
    std::vector<Record> records = onePage([&] {
        filer.MoveTo(1, 1);
        filer.LineTo(2, 2); // diagonal: written now, from the remembered position
        filer.LineTo(3, 2); // horizontal: buffered
        filer.Rectangle(0, 0, 1, 1);
    });
    EXPECT_EQ(drawnCodes(records), (std::vector<int>{12, 11, 18, 12, 11}));
    EXPECT_THAT(records[stateDump.size()].numbers, testing::ElementsAre(1, 1));

    // The same writer starts a second snapshot in the same stream, so the first one has to go
    // before page 1 is read again.
    out.clear();
    filer.SetLineBuffering(false);
    records = onePage([&] {
        filer.MoveTo(1, 1);
        filer.LineTo(2, 1);
        filer.SetPenColor(0xFF);
        filer.LineTo(2, 2);
    });
    // The second line starts where the first one ended, so no new 12 is needed; just the pen
    // change (71) stands between the two 11 records.
    EXPECT_EQ(drawnCodes(records), (std::vector<int>{12, 11, 71, 11}));
}

// Code 33 stores a left edge and a width, and is used with amPositioning for text that has a space
// and no font codes, token or rotation. "ab cd" is 5 bytes * 7 pixels = 35 pixels, or 0.35 inch,
// so centring on 1 starts at 0.825 and ending at 1 starts at 0.65. The other cases keep the given
// x as their anchor.
TEST_F(ReportFilerTest, WritesPositionedTextOverTheMeasuredWidth) {
    // 10 points at 100 pixels per inch: 7 pixels a byte.
    struct Case {
        const char* name;
        std::function<void(TReportFiler&)> draw;
        snapshot::TAccuracyMethod method;
        int code;
        double x;
        double width; // only for 33
    };
    const Case cases[] = {
        {"left", [](TReportFiler& f) { f.TextFromLeft("ab cd", 1); }, snapshot::amPositioning, 33,
         1, 0.35},
        {"centred", [](TReportFiler& f) { f.TextCentered("ab cd", 1); }, snapshot::amPositioning,
         33, 1 - 0.175, 0.35},
        {"right", [](TReportFiler& f) { f.TextToRight("ab cd", 1); }, snapshot::amPositioning, 33,
         1 - 0.35, 0.35},
        {"no space", [](TReportFiler& f) { f.TextFromLeft("abcd", 1); }, snapshot::amPositioning,
         24, 1, 0},
        {"font codes",
         [](TReportFiler& f) {
             // The literal is split because a hex escape takes in as many hex digits as follow: in
             // one piece, "\x01B0" would be read as a single escape, and so would "\x04b".
             f.TextFromLeft("a \x01"
                            "B0\x04"
                            "b",
                            1);
         },
         snapshot::amPositioning, 24, 1, 0},
        {"token", [](TReportFiler& f) { f.TextFromLeft("page \xFD$RPCM11", 1); },
         snapshot::amPositioning, 24, 1, 0},
        {"rotated",
         [](TReportFiler& f) {
             f.SetFontRotation(90);
             f.TextFromLeft("ab cd", 1);
         },
         snapshot::amPositioning, 24, 1, 0},
        {"appearance", [](TReportFiler& f) { f.TextToRight("ab cd", 1); }, snapshot::amAppearance,
         25, 1, 0},
    };
    for (const Case& c : cases) {
        const std::vector<Record> records = writeOnePage(
            device,
            [&](TReportFiler& writer) {
                writer.SetLineY(2);
                c.draw(writer);
            },
            c.method);
        // The last record closes the page, so the text is the one before it, whatever state
        // records came first.
        const Record& text = records[records.size() - 2];
        ASSERT_EQ(text.code, c.code) << c.name;
        EXPECT_FLOAT_EQ(text.numbers[0], 2) << c.name;
        EXPECT_FLOAT_EQ(text.numbers[1], static_cast<float>(c.x)) << c.name;
        if (c.code == 33) {
            EXPECT_FLOAT_EQ(text.numbers[2], static_cast<float>(c.width)) << c.name;
        }
    }
}

// Font codes inside a text change both the writer's font and the recorded state. The second text
// therefore needs no bold record, while switching bold off afterwards yields 55 and a new 54.
TEST_F(ReportFilerTest, KeepsTheFontThatTextCodesLeaveBehind) {
    const std::vector<Record> records = onePage([&] {
        filer.TextFromLeft("a\x01"
                           "B1\x04"
                           "b",
                           1);
        EXPECT_TRUE(filer.Font().Bold);
        filer.TextFromLeft("bold still", 1);
        filer.SetFontBold(false);
        filer.TextFromLeft("plain", 1);
    });
    EXPECT_EQ(drawnCodes(records), (std::vector<int>{24, 24, 55, 54, 24}));
}

// The range refers to pages as the caller counts them, while the snapshot numbers its own pages
// from 1: caller pages 2 and 3 become pages 1 and 2.
TEST_F(ReportFilerTest, LeavesOutPagesOutsideItsRange) {
    filer.SetPageRange(2, 3);
    filer.BeginDoc();
    for (int n = 1; n <= 4; ++n) {
        if (n > 1) {
            filer.NewPage();
        }
        filer.SetLineY(1);
        filer.TextFromLeft("page " + std::to_string(n), 1);
        // Set after the page's last drawing, so it writes no record there and shows up in the
        // opening state of the following page. Written page 1 thus opens with 11 points, set on
        // skipped page 1.
        filer.SetFontSize(10 + n);
    }
    filer.EndDoc();

    snapshot::TSnapshotInput& input = reopen();
    EXPECT_EQ(input.SnapshotHeader().pageCount, 2);
    EXPECT_EQ(input.SnapshotHeader().firstPage, 2);
    EXPECT_EQ(input.SnapshotHeader().lastPage, 3);
    for (std::uint16_t n : {1, 2}) {
        const std::vector<Record> records = page(n);
        EXPECT_EQ(codesOf(records), withDump({24, 82}));
        EXPECT_EQ(firstOf(records, 24).texts[0], "page " + std::to_string(n + 1));
        // The state a skipped page changed opens the next written one.
        EXPECT_FLOAT_EQ(firstOf(records, 54).numbers[0], static_cast<float>((10 + n) / 72.0));
    }
    snapshot::TSnapshotInput& last = reopen();
    last.GotoPage(2);
    // The last written page must end the chain even though the caller went on to a fourth page.
    EXPECT_EQ(last.PagePosition().next, 0);
}

TEST_F(ReportFilerTest, StoresAGraphicOnceAndRefersToItAfterwards) {
    const TGraphicRef logo(snapshot::gkMetafile, bytesOf("metafile bytes"));
    const std::vector<Record> records = onePage([&] {
        filer.Draw(1, 1, logo);
        // Registers the graphic drawn just before under number 3, so it must follow the Draw it
        // refers to.
        filer.RegisterGraphic(3);
        filer.ReuseGraphic(3);
        filer.StretchDraw({{1, 1}, {2, 2}}, logo);
        filer.Draw(2, 2, logo); // reuse lasts for one graphic
        filer.ReuseGraphic(3);
        // Dropping the registration also cancels the pending reuse, so the last Draw stores its
        // data in full again.
        filer.UnregisterGraphic(3);
        filer.Draw(3, 3, logo);
    });
    const std::vector<int> drawn = drawnCodes(records);
    ASSERT_EQ(drawn, (std::vector<int>{5, 21, 5, 5}));
    const std::size_t first = stateDump.size();
    const auto& stored = records[first].graphics.at(0);
    EXPECT_EQ(stored.kindByte, 2);
    EXPECT_EQ(stored.data, bytesOf("metafile bytes"));
    const auto& reference = records[first + 1].graphics.at(0);
    // Adding 128 to the kind marks a reference: 2 for a metafile becomes 130. In place of data,
    // the record holds the position of the stored graphic's size field.
    EXPECT_EQ(reference.kindByte, 2 + 128);
    EXPECT_EQ(reference.reference, stored.sizeAt);
    EXPECT_EQ(records[first + 2].graphics.at(0).kindByte, 2);
    EXPECT_EQ(records[first + 3].graphics.at(0).kindByte, 2);

    // A reader follows the reference to the data.
    snapshot::TSnapshotInput& input = reopen();
    // Skips the one-byte record code, which places the reader on the kind byte where a graphic
    // begins.
    input.Reader().seekTo(records[first + 1].at + 1);
    EXPECT_EQ(input.Reader().readGraphic().data, bytesOf("metafile bytes"));
}

// A reference to a variable without a value reserves a 128-byte slot; setting the value later
// overwrites that slot and also writes a value record. References to known values store a link
// instead.
TEST_F(ReportFilerTest, FillsInVariablesOnceTheirValueIsKnown) {
    filer.BeginDoc();
    filer.SetLineY(1);
    // The argument is evaluated before the call, so the placeholder (37) lands ahead of the text
    // (24) that uses it.
    filer.TextFromLeft("Page 1 of " + filer.VariableReference("Pages"), 1);
    filer.SetVariable("Claim", "A-17");
    filer.VariableReference("Claim"); // linked to the value just set
    filer.VariableReference("Never");
    filer.NewPage();
    filer.TextFromLeft("Page 2 of " + filer.VariableReference("Pages"), 1);
    filer.SetVariable("Pages", "2");
    filer.EndDoc();

    const std::vector<Record> first = page(1);
    EXPECT_EQ(drawnCodes(first), (std::vector<int>{37, 24, 37, 37, 37}));
    const Record& placeholder = first[stateDump.size()];
    EXPECT_EQ(placeholder.texts[0], "Pages");
    EXPECT_EQ(placeholder.variable.slotSize, 128);
    // Patched in place: length and value bytes where the link was.
    EXPECT_EQ(placeholder.variable.lengthOrLink, 1);
    EXPECT_EQ(placeholder.variable.slot[0], '2');
    const Record& claim = first[stateDump.size() + 2];
    EXPECT_EQ(claim.variable.slotSize, 4);
    EXPECT_EQ(claim.variable.lengthOrLink, 4);
    const Record& claimLink = first[stateDump.size() + 3];
    // A length field of 255 means that a link follows in place of a value; a link of 0 means that
    // nothing has been set yet. Page 2 uses 254 for a link to a placeholder. Value lengths stop at
    // 128, so they cannot be mistaken for these marks.
    EXPECT_EQ(claimLink.variable.lengthOrLink, 255);
    EXPECT_EQ(claimLink.variable.link(), claim.variable.at);
    const Record& never = first[stateDump.size() + 4];
    EXPECT_EQ(never.variable.lengthOrLink, 255);
    EXPECT_EQ(never.variable.link(), 0);
    EXPECT_EQ(never.variable.slot, std::vector<std::uint8_t>(128, 0));

    // Page 2 re-declares every known variable: a placeholder by its positive offset, a value by
    // its negative one.
    const std::vector<Record> second = page(2);
    std::vector<Record> redeclared(second.begin() + static_cast<std::ptrdiff_t>(stateDump.size()),
                                   second.begin() + static_cast<std::ptrdiff_t>(stateDump.size()) +
                                       3);
    ASSERT_EQ(codesOf(redeclared), (std::vector<int>{37, 37, 37}));
    EXPECT_EQ(redeclared[0].texts[0], "Pages");
    EXPECT_EQ(redeclared[0].variable.slotSize, 4);
    EXPECT_EQ(redeclared[0].variable.lengthOrLink, 254);
    EXPECT_EQ(redeclared[0].variable.link(), placeholder.variable.at);
    EXPECT_EQ(redeclared[1].texts[0], "Claim");
    // Links may form a chain: this one leads to the second declaration on page 1, which in turn
    // leads to the record holding "A-17".
    EXPECT_EQ(redeclared[1].variable.link(), claimLink.variable.at);
    EXPECT_EQ(redeclared[2].texts[0], "Never");

    // What a reader gets out of each.
    snapshot::TSnapshotInput& input = reopen();
    const auto valueAt = [&](const Record& record) {
        input.Reader().seekTo(record.variable.at);
        return input.Reader().readVariableValue();
    };
    EXPECT_EQ(valueAt(placeholder), "2");
    EXPECT_EQ(valueAt(claimLink), "A-17");
    EXPECT_EQ(valueAt(never), "");
    EXPECT_EQ(valueAt(redeclared[0]), "2");
    EXPECT_EQ(valueAt(redeclared[1]), "A-17");
    // The reference on page 2 found its placeholder pending and wrote none; the set patched it
    // and wrote the value (the 37 after the text).
    EXPECT_EQ(drawnCodes(second), (std::vector<int>{37, 37, 37, 24, 37}));
}

TEST_F(ReportFilerTest, CutsVariableValuesAndStoresLongTextsUpToTheLimit) {
    const std::vector<Record> records = onePage([&] {
        filer.SetVariable("Long", std::string(300, 'v'));
        filer.TextFromLeft(std::string(191, 'a'), 1);
        filer.TextFromLeft(std::string(192, 'b'), 1);
        filer.TextFromLeft(std::string(16383, 'c'), 1);
        // Measured before the refused text, so the later comparison shows that the length is
        // checked before a byte of the record is written.
        const std::int64_t before = out.size();
        EXPECT_EQ(failureOf([&] { filer.TextFromLeft(std::string(16384, 'd'), 1); }),
                  "Text too long for the snapshot format");
        EXPECT_EQ(out.size(), before);
    });
    EXPECT_EQ(drawnCodes(records), (std::vector<int>{37, 24, 24, 24}));
    const Record& variable = records[stateDump.size()];
    EXPECT_EQ(variable.variable.slotSize, 128);
    EXPECT_EQ(variable.variable.lengthOrLink, 128);
    const std::size_t texts = stateDump.size() + 1;
    EXPECT_EQ(records[texts].texts[0].size(), 191U);
    EXPECT_EQ(records[texts + 1].texts[0].size(), 192U);
    EXPECT_EQ(records[texts + 2].texts[0].size(), 16383U);
    // 192 is the first two-byte length: C0 C0.
    const std::size_t at = static_cast<std::size_t>(records[texts + 1].at) + 5;
    EXPECT_EQ(out.bytes()[at], 0xC0);
    EXPECT_EQ(out.bytes()[at + 1], 0xC0);
    const std::size_t longest = static_cast<std::size_t>(records[texts + 2].at) + 5;
    EXPECT_EQ(out.bytes()[longest], 0xFF);
    EXPECT_EQ(out.bytes()[longest + 1], 0xFF);
}

TEST_F(ReportFilerTest, WritesEveryOtherOperationAsOneRecord) {
    const TGraphicRef bitmap(snapshot::gkBitmap, bytesOf("BMbits"));
    const std::vector<snapshot::TPagePoint> points = {{1, 1}, {2, 2}};
    const std::vector<std::uint8_t> block = {1, 2, 3};
    const std::vector<Record> records = onePage([&] {
        filer.Arc(1, 1, 2, 2, 3, 3, 4, 4);
        filer.BrushCopy({{0, 0}, {1, 1}}, bitmap, {{0, 0}, {0.5, 0.5}}, 0xFF);
        filer.Chord(1, 1, 2, 2, 3, 3, 4, 4);
        filer.DrawFocusRect({{0, 0}, {1, 1}});
        filer.FloodFill(1, 2, 0xFF, snapshot::fsBorder);
        filer.FrameRect({{0, 0}, {1, 1}});
        filer.Pie(1, 1, 2, 2, 3, 3, 4, 4);
        filer.Polygon(points);
        filer.Polyline(std::span(points).first(1));
        // An empty point list writes no record, so the expected codes go from 15 straight to 16.
        filer.Polygon({});
        filer.BitmapAtScale(bitmap, 1, 1, 2, 3);
        filer.BitmapInRect(bitmap, 1, 1, 2, 2);
        filer.ShadeBox(1, 1, 2, 2);
        filer.TextRect({{0, 0}, {1, 1}}, 0.5, 0.5, "clip");
        filer.TextJustified("a b", 1, 3);
        filer.SendDeviceData("esc");
        filer.SendDeviceDataBlock(block);
        filer.DecodedImageInRect(block, "PNG", 1, 1, 2, 2);
        filer.OnlyPreview();
        filer.OnlyPrinter();
        filer.AnyDestination();
        filer.SetOrientation(snapshot::poLandScape);
        filer.SelectBinByName("Tray 2");
    });
    EXPECT_EQ(drawnCodes(records), (std::vector<int>{1,  2,  3,  6,  9,  10, 13, 14, 15, 16, 17,
                                                     19, 22, 33, 30, 31, 36, 84, 85, 86, 87, 88}));
    // The first operand of 14 and 15 is the index of the last point, not the count: two points
    // give 1, and the single point of the polyline gives 0.
    EXPECT_THAT(firstOf(records, 14).numbers, testing::ElementsAre(1, 1, 1, 2, 2));
    EXPECT_THAT(firstOf(records, 15).numbers, testing::ElementsAre(0, 1, 1));
    EXPECT_THAT(firstOf(records, 9).numbers, testing::ElementsAre(1, 2, 0xFF, 1));
    // No line position was set, so y is 0. The 3 is stored as the width of the justified text, not
    // as its right edge.
    EXPECT_THAT(firstOf(records, 33).numbers, testing::ElementsAre(0, 1, 3));
    EXPECT_EQ(firstOf(records, 36).texts, (std::vector<std::string>{"\x01\x02\x03", "PNG"}));
    EXPECT_EQ(firstOf(records, 88).texts, std::vector<std::string>{"Tray 2"});
}

// Drawing and NewPage need a running document, while BeginDoc and SetPageRange are refused during
// one. The refused calls leave the run usable, as the Rectangle after them is recorded.
TEST_F(ReportFilerTest, RefusesCopyRectAndChecksTheRun) {
    EXPECT_EQ(failureOf([&] { filer.Rectangle(0, 0, 1, 1); }),
              "Invalid method call.  Vellumcrafter is not printing.");
    EXPECT_EQ(failureOf([&] { filer.NewPage(); }),
              "Invalid method call.  Vellumcrafter is not printing.");
    filer.BeginDoc();
    EXPECT_EQ(failureOf([&] { filer.BeginDoc(); }),
              "Invalid method call.  Vellumcrafter already printing.");
    EXPECT_EQ(failureOf([&] { filer.SetPageRange(1, 2); }),
              "Invalid method call.  Vellumcrafter already printing.");
    EXPECT_EQ(failureOf([&] {
                  filer.CopyRect({{0, 0}, {1, 1}}, 0, {{0, 0}, {1, 1}});
              }),
              "CopyRect() not supported in file mode.");
    filer.Rectangle(0, 0, 1, 1);
    filer.Abort();
    // Abort returns normally; the exception comes from the next drawing call, whose shape is not
    // recorded.
    EXPECT_THROW(filer.Rectangle(0, 0, 1, 1), platform::EAbort);
    EXPECT_FALSE(filer.Printing());
    // The run ended cleanly: the page written so far is a whole snapshot.
    EXPECT_EQ(reopen().SnapshotHeader().pageCount, 1);
    EXPECT_EQ(drawnCodes(page(1)), std::vector<int>{18});
}

// The filter drops the shape but not the brush change made meanwhile: the colour still goes out,
// so the ellipse that passes the widened filter is drawn with the right brush.
TEST_F(ReportFilerTest, DropsDrawingOutsideItsDestinationFilter) {
    const std::vector<Record> records = onePage([&] {
        snapshot::TDestinationFilter filter;
        filter.set(snapshot::rdPrinter);
        filer.SetDestinationFilter(filter);
        filer.SetBrushColor(0xFF);
        filer.Rectangle(0, 0, 1, 1);
        filer.SetDestinationFilter(filter.set());
        filer.Ellipse(0, 0, 1, 1);
    });
    EXPECT_EQ(drawnCodes(records), (std::vector<int>{41, 7}));
}

TEST_F(ReportFilerTest, WritesAFileWhenTheRunEnds) {
    testing_support::TempDir dir;
    const std::filesystem::path path = dir.path() / "report.vfp";
    filer.SetFileName(path);
    filer.BeginDoc();
    filer.Rectangle(0, 0, 1, 1);
    // The file appears at EndDoc, so an unfinished run leaves nothing at the target path.
    EXPECT_FALSE(std::filesystem::exists(path));
    filer.EndDoc();

    snapshot::TSnapshotInput input;
    input.SetStreamMode(snapshot::smFile);
    input.SetFileName(path.string());
    ASSERT_NO_THROW(input.BeginRun());
    EXPECT_EQ(input.SnapshotHeader().pageCount, 1);
    input.EndRun();

    // The missing folder goes unnoticed by BeginDoc and surfaces at EndDoc. The run must count as
    // ended even then, or the writer could not start another one.
    filer.SetFileName(dir.path() / "missing" / "report.vfp");
    filer.BeginDoc();
    EXPECT_THAT(failureOf([&] { filer.EndDoc(); }), testing::HasSubstr("Cannot create file"));
    EXPECT_FALSE(filer.Printing());
}

} // namespace
