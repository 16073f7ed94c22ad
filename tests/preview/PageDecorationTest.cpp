/*
 * Pins down the drawing calls made for a previewed page: shadow, ruler bands with marks and
 * labels, paper frame, and grid. A test fills a TDecoration, hands it to DrawPageDecoration or
 * DrawGrid together with a RecordingSurface, and compares the text lines the surface kept, so both
 * coordinates and painting order count. Order matters because later rectangles cover earlier ones,
 * with the paper coming last. Expected boxes are built as a pen, brush and rectangle triple, while
 * marks are read back by pairing a move with the line call right after it.
 */
#include "preview/PageDecoration.h"

#include "tests/platform/gdi/RecordingSurface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace preview;
using platform::gdi::Color;
using platform::gdi::Rect;
using testing::ElementsAreArray;
using testing_support::RecordingSurface;
using testing_support::toString;

// Differs from the black of the shadow and the white of the paper, so a corner painted in the
// wrong colour cannot pass by chance.
constexpr Color kBackground = platform::gdi::rgb(10, 20, 30);

// One filled box is three calls in this order, with a pen 1 px wide. Tests that slice a recording
// into boxes count on the three.
std::vector<std::string> boxCalls(Color pen, Color fill, Rect rect) {
    return {"setPen(psSolid,pmCopy,1," + toString(pen) + ")",
            "setBrush(bsSolid," + toString(fill) + ")", "rectangle(" + toString(rect) + ")"};
}

std::vector<std::string> rectanglesOf(const RecordingSurface& s) {
    return s.callsStartingWith("rectangle(");
}

// Letter paper at 96 dpi is 8.5 x 96 = 816 by 11 x 96 = 1056 px; the bitmap grows by the shadow
// and by the ruler bands. With shadow 3 and both rulers it is 816 + 3 + 20 = 839 by 1056 + 3 + 20
// = 1079. The page size in inches stays at its default.
TDecoration letterAt100(int shadow, TRulerType ruler) {
    TDecoration d;
    d.shadowDepth = shadow;
    d.ruler = ruler;
    d.width = 816 + shadow + LeftBand(ruler);
    d.height = 1056 + shadow + TopBand(ruler);
    d.background = kBackground;
    return d;
}

// With a shadow depth of 0 the four corner and shadow boxes are still issued, but with no width or
// no height, such as {816, 0, 816, 1056}. A change that skips empty boxes would alter this
// recording.
TEST(PageDecoration, WithoutDecorationsThePageIsAFramedWhiteRectangle) {
    RecordingSurface s;
    DrawPageDecoration(s, letterAt100(0, rtNone));
    std::vector<std::string> expected;
    for (const auto& part :
         {boxCalls(kBackground, kBackground, {0, 1056, 0, 1056}),
          boxCalls(0, 0, {816, 0, 816, 1056}), boxCalls(kBackground, kBackground, {816, 0, 816, 0}),
          boxCalls(0, 0, {0, 1056, 816, 1056}), boxCalls(0, 0xFFFFFF, {0, 0, 816, 1056})}) {
        expected.insert(expected.end(), part.begin(), part.end());
    }
    EXPECT_THAT(s.calls(), ElementsAreArray(expected));
}

TEST(PageDecoration, ShadowLeavesTheCornersInTheBoxColour) {
    RecordingSurface s;
    DrawPageDecoration(s, letterAt100(5, rtNone));
    const std::vector<std::string> calls = s.calls();
    // Five boxes of three calls. This has to be an ASSERT, since the slices below would run past
    // the end of a shorter recording.
    ASSERT_EQ(calls.size(), 15u);
    // Corner left of the bottom shadow, right shadow, corner above it, bottom shadow, paper.
    EXPECT_THAT(std::vector(calls.begin(), calls.begin() + 3),
                ElementsAreArray(boxCalls(kBackground, kBackground, {0, 1056, 5, 1061})));
    // The right shadow starts 5 px below the paper's top and ends 5 px below its bottom: 1056 + 5
    // = 1061.
    EXPECT_THAT(std::vector(calls.begin() + 3, calls.begin() + 6),
                ElementsAreArray(boxCalls(0, 0, {816, 5, 821, 1061})));
    EXPECT_THAT(std::vector(calls.begin() + 6, calls.begin() + 9),
                ElementsAreArray(boxCalls(kBackground, kBackground, {816, 0, 821, 5})));
    EXPECT_THAT(std::vector(calls.begin() + 9, calls.begin() + 12),
                ElementsAreArray(boxCalls(0, 0, {5, 1056, 821, 1061})));
    EXPECT_THAT(std::vector(calls.begin() + 12, calls.end()),
                ElementsAreArray(boxCalls(0, 0xFFFFFF, {0, 0, 816, 1056})));
}

// With both rulers the paper spans 20 to 836 across and 20 to 1076 down. The left band reaches to
// 21 and so shares one pixel column with the paper's frame, which is why the paper has to be drawn
// after it. The 20 x 20 square at the top left appears when both bands meet there; a single ruler
// has none.
TEST(PageDecoration, RulerBandsInDecorationOrder) {
    struct Case {
        TRulerType ruler;
        std::vector<std::string> rectangles;
    };
    // W = 816 + 3 + L, H = 1056 + 3 + T.
    const Case cases[] = {
        {rtBothCm,
         {"rectangle(0,1076,23,1079)", "rectangle(836,23,839,1079)", "rectangle(836,0,839,23)",
          "rectangle(23,1076,839,1079)", "rectangle(0,0,20,20)", "rectangle(836,3,839,23)",
          "rectangle(3,1076,23,1079)", "rectangle(0,20,21,1076)", "rectangle(20,0,836,21)",
          "rectangle(20,20,836,1076)"}},
        {rtHorizIn,
         {"rectangle(0,1076,3,1079)", "rectangle(816,23,819,1079)", "rectangle(816,0,819,23)",
          "rectangle(3,1076,819,1079)", "rectangle(816,3,819,23)", "rectangle(0,0,816,21)",
          "rectangle(0,20,816,1076)"}},
        {rtVertIn,
         {"rectangle(0,1056,23,1059)", "rectangle(836,3,839,1059)", "rectangle(836,0,839,3)",
          "rectangle(23,1056,839,1059)", "rectangle(3,1056,23,1059)", "rectangle(0,0,21,1056)",
          "rectangle(20,0,836,1056)"}},
    };
    for (const Case& c : cases) {
        RecordingSurface s;
        DrawPageDecoration(s, letterAt100(3, c.ruler));
        EXPECT_THAT(rectanglesOf(s), ElementsAreArray(c.rectangles)) << c.ruler;
    }
}

TEST(PageDecoration, RulerColoursAndMarksBeforeThePaper) {
    RecordingSurface s;
    DrawPageDecoration(s, letterAt100(0, rtBothIn));
    const std::vector<std::string> calls = s.calls();
    // Gives the index of a line's first occurrence, or calls.size() when it was not recorded.
    const auto at = [&](const std::string& line) {
        return std::find(calls.begin(), calls.end(), line) - calls.begin();
    };
    const auto corner = at("rectangle(0,0,20,20)");
    // Pen and brush are looked up relative to the rectangle, since what counts is the setting in
    // force when that box is painted.
    EXPECT_EQ(calls[corner - 2], "setPen(psSolid,pmCopy,1,0xC0C0C0)");
    EXPECT_EQ(calls[corner - 1], "setBrush(bsSolid,0xC0C0C0)");
    const auto leftBand = at("rectangle(0,20,21,1076)");
    EXPECT_EQ(calls[leftBand - 2], "setPen(psSolid,pmCopy,1,0x000000)");
    EXPECT_EQ(calls[leftBand - 1], "setBrush(bsSolid,0x80FFFF)");
    // An eighth of an inch at 96 dpi is 12 px, and the paper starts after the 20 px band, hence x
    // = 20 + 12 = 32.
    const auto firstMark = at("moveTo(32,20)");
    const auto paper = at("rectangle(20,20,836,1076)");
    EXPECT_LT(leftBand, firstMark);
    EXPECT_LT(firstMark, paper);
    // Being the last call of all, the paper covers whatever the bands and marks left on its area.
    EXPECT_EQ(paper, std::ptrdiff_t(calls.size()) - 1);
}

/// Pairs of "moveTo(...)" "lineTo(...)" calls as "x1,y1-x2,y2".
std::vector<std::string> marksOf(const RecordingSurface& s) {
    std::vector<std::string> marks;
    const auto& calls = s.calls();
    // Testing i + 1 against the size keeps the look-ahead in range and also copes with an empty
    // recording, where size() - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < calls.size(); ++i) {
        if (calls[i].rfind("moveTo(", 0) == 0 && calls[i + 1].rfind("lineTo(", 0) == 0) {
            // Drops the seven characters of the call name with its bracket, and the closing
            // bracket: "moveTo(12,20)" has 13 characters, so 5 are taken from position 7, giving
            // "12,20".
            marks.push_back(calls[i].substr(7, calls[i].size() - 8) + "-" +
                            calls[i + 1].substr(7, calls[i + 1].size() - 8));
        }
    }
    return marks;
}

TEST(PageDecoration, InchRulerMarksAndLabels) {
    // A page two inches wide at 96 dpi: a mark every 12 px, up to x = 191.
    TDecoration d;
    d.ruler = rtHorizIn;
    d.width = 192;
    d.height = 120;
    d.pageWidth = 2;
    d.pageHeight = 1;
    RecordingSurface s;
    DrawPageDecoration(s, d);
    // Marks rise from the band's lower edge at y = 20 and their length tells the fraction: 4 px
    // for an odd eighth, 9 for a quarter, 14 for a half and 17 for a full inch. The sixteenth mark
    // would fall on x = 192, just outside the bitmap, so the list stops at 180.
    EXPECT_THAT(marksOf(s),
                ElementsAreArray({"12,20-12,16", "24,20-24,11", "36,20-36,16", "48,20-48,6",
                                  "60,20-60,16", "72,20-72,11", "84,20-84,16", "96,20-96,3",
                                  "108,20-108,16", "120,20-120,11", "132,20-132,16", "144,20-144,6",
                                  "156,20-156,16", "168,20-168,11", "180,20-180,16"}));
    // Arial 7 pt at 96 dpi; the label ends 1 px left of its mark (4 px wide here).
    EXPECT_THAT(s.callsStartingWith("createFont("),
                ElementsAreArray({"createFont(\"Arial\",-9,0,esc=0,w=400,cs=1,pitch=0)"}));
    // The single label belongs to the mark at 96: 96 - 1 - 4 = 91. Inch 2 has no mark and so no
    // label.
    EXPECT_THAT(s.callsStartingWith("extTextOut("), ElementsAreArray({"extTextOut(91,0,\"1\")"}));
    EXPECT_THAT(s.callsStartingWith("setBkMode("), ElementsAreArray({"setBkMode(Transparent)"}));
}

TEST(PageDecoration, MetricRulerOnTheLeft) {
    // One inch high at 96 dpi: a mark every 3.78 px, rounded each on its own.
    TDecoration d;
    d.ruler = rtVertCm;
    d.width = 120;
    d.height = 96;
    d.pageWidth = 1;
    d.pageHeight = 1;
    RecordingSurface s;
    DrawPageDecoration(s, d);
    const std::vector<std::string> marks = marksOf(s);
    // A millimetre is 96 / 25.4 = 3.7795 px. The 25th mark lands at 94.49, rounded to 94, and a
    // 26th at 98.27 would be below the bitmap. Rounding the step to 4 px first would put the tenth
    // mark at 40 instead of 38.
    ASSERT_EQ(marks.size(), 25u);
    EXPECT_EQ(marks[0], "20,4-16,4");
    EXPECT_EQ(marks[4], "20,19-6,19");
    EXPECT_EQ(marks[9], "20,38-3,38");
    EXPECT_EQ(marks[19], "20,76-3,76");
    EXPECT_EQ(marks[24], "20,94-6,94");
    // At x = 2 with the bottom 1 px above the mark (labels 9 px high here).
    EXPECT_THAT(s.callsStartingWith("extTextOut("),
                ElementsAreArray({"extTextOut(2,28,\"1\")", "extTextOut(2,66,\"2\")"}));
}

TEST(PageDecoration, LabelsAreCutToThreeCharacters) {
    // One millimetre per pixel over ten metres of page.
    TDecoration d;
    d.ruler = rtHorizCm;
    d.width = 10005;
    d.height = 40;
    d.pageWidth = 10005 / 25.4;
    RecordingSurface s;
    DrawPageDecoration(s, d);
    const std::vector<std::string> labels = s.callsStartingWith("extTextOut(");
    // A label every 10 px up to x = 10000 makes 1000 of them; asserted first because the next
    // lines index into the list.
    ASSERT_EQ(labels.size(), 1000u);
    // Index 98 is centimetre 99 at x = 990; its two characters are 8 px wide, so the text starts
    // at 981.
    EXPECT_EQ(labels[98], "extTextOut(" + std::to_string(990 - 1 - 8) + ",0,\"99\")");
    // Centimetre 1000 keeps its first three characters, "100". The position follows from the cut
    // text, 12 px wide, not from the four characters of the full number.
    EXPECT_EQ(labels.back(), "extTextOut(" + std::to_string(10000 - 1 - 12) + ",0,\"100\")");
}

TEST(PageDecoration, DegeneratePageSizesDrawNoMarks) {
    // Zero and negative sizes give no usable scale, and 1e12 inches across 100 px would put marks
    // far less than a pixel apart.
    for (const double width : {0.0, -1.0, 1e12}) {
        TDecoration d;
        d.ruler = rtBothIn;
        d.width = 100;
        d.height = 100;
        d.pageWidth = width;
        d.pageHeight = width;
        RecordingSurface s;
        DrawPageDecoration(s, d);
        EXPECT_TRUE(marksOf(s).empty()) << width;
    }
}

TEST(PageGrid, LinesInsideThePaperWithTheGridPen) {
    TDecoration d;
    d.width = 100;
    d.height = 100;
    TGrid grid;
    grid.pen = {platform::gdi::psDot, platform::gdi::pmCopy, 1, platform::gdi::rgb(0, 0, 255)};
    grid.horizontal = 0.2; // 9.6 px at 50 %: each line rounded on its own
    grid.vertical = 0.5;
    grid.zoom = 50; // 24 px
    RecordingSurface s;
    // Sets a pen unlike the grid's, then empties the recording so that the first and last calls
    // are those of DrawGrid. The last one must put this 3 px pen back.
    s.setPen({platform::gdi::psSolid, platform::gdi::pmCopy, 3, 0});
    s.clear();
    DrawGrid(s, d, grid);
    // The grid pen is pure blue, and blue sits in the highest byte of the colour value, so it
    // prints as 0xFF0000.
    EXPECT_EQ(s.calls().front(), "setPen(psDot,pmCopy,1,0xFF0000)");
    EXPECT_EQ(s.calls().back(), "setPen(psSolid,pmCopy,3,0x000000)");
    EXPECT_THAT(
        marksOf(s),
        ElementsAreArray({"1,10-99,10", "1,19-99,19", "1,29-99,29", "1,38-99,38", "1,48-99,48",
                          "1,58-99,58", "1,67-99,67", "1,77-99,77", "1,86-99,86", "1,96-99,96",
                          "24,1-24,99", "48,1-48,99", "72,1-72,99", "96,1-96,99"}));
}

TEST(PageGrid, RulerBandsAndShadowMoveTheGrid) {
    TDecoration d;
    d.ruler = rtBothCm;
    d.shadowDepth = 4;
    // Band, paper and shadow in that order: a paper of 96 x 48 px inside a 120 x 72 bitmap.
    d.width = 20 + 96 + 4;
    d.height = 20 + 48 + 4;
    TGrid grid;
    grid.horizontal = 0.25;
    grid.vertical = 0.5;
    RecordingSurface s;
    DrawGrid(s, d, grid);
    // Offsets count from the paper's corner at 20,20: 0.25 in is 24 px, so y = 44, and 0.5 in is
    // 48 px, so x = 68. The next lines would fall on the paper's far edges, y = 68 and x = 116,
    // and are left out. Ends stay 1 px inside the frame, from 21 to 115 and 21 to 67.
    EXPECT_THAT(marksOf(s), ElementsAreArray({"21,44-115,44", "68,21-68,67"}));
}

TEST(PageGrid, NoSpacingDrawsNothing) {
    RecordingSurface s;
    DrawGrid(s, letterAt100(0, rtNone), TGrid{});
    // Not even the pen is set and restored when there is no line to draw.
    EXPECT_TRUE(s.calls().empty());
}

} // namespace
