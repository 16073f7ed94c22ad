// Where the raster surface puts text: alignment anchors, clipping, background, rotation.
#include "platform/gdi/RasterSurface.h"
#include "tests/platform/gdi/SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace platform::gdi;
using testing_support::arial;
using testing_support::inkBounds;
using testing_support::pixelColor;

// Differs from clWhite, so a filled background can be told from untouched canvas by comparing
// single pixels.
constexpr Color kGrey = rgb(128, 128, 128);

// Creates and selects in one step. Call it before drawing or measuring, because the extents and
// metrics the tests compare with belong to the font selected at that moment.
void useFont(Surface& s, const LogFont& lf) {
    s.selectFont(s.createFont(lf));
}

struct AlignCase {
    HorizontalAlign h;
    VerticalAlign v;
};

class TextAnchors : public ::testing::TestWithParam<AlignCase> {};

TEST_P(TextAnchors, PlaceTheTextAroundTheOrigin) {
    const AlignCase& c = GetParam();
    RasterSurface s(200, 120);
    s.setBkMode(BkMode::Transparent);
    useFont(s, arial(-20));
    s.setTextAlign({c.h, c.v, false});
    // Far enough from all four edges that "HH" fits whichever way the anchor pushes it; ink cut
    // off at an edge would falsify the bounds.
    const Point at{100, 60};
    s.textOut(at, "HH");
    const TextMetrics tm = s.textMetrics();
    const int width = s.textExtent("HH").cx;
    const Rect ink = inkBounds(s.image(), clWhite);
    ASSERT_FALSE(ink.isEmpty());

    // "H" stands on the baseline and has small side bearings.
    const int baseline = c.v == VerticalAlign::Top      ? at.y + tm.ascent
                         : c.v == VerticalAlign::Bottom ? at.y - tm.descent
                                                        : at.y;
    // The anchor is converted to the baseline it implies. With an ascent of 18, Top expects 60 +
    // 18 = 78, while Baseline expects 60 itself. The tolerance of one pixel absorbs rounding of
    // the glyph outline.
    EXPECT_NEAR(ink.bottom, baseline, 1);
    switch (c.h) {
    case HorizontalAlign::Left:
        EXPECT_GE(ink.left, at.x);
        EXPECT_LE(ink.left, at.x + 3);
        break;
    case HorizontalAlign::Right:
        EXPECT_LE(ink.right, at.x);
        EXPECT_GE(ink.right, at.x - 3);
        break;
    case HorizontalAlign::Center:
        // Dividing by 2.0 keeps the half pixel: ink from 90 to 111 is centred on 100.5, not 100.
        EXPECT_NEAR((ink.left + ink.right) / 2.0, at.x, 2.0);
        break;
    }
    // The extent includes the side bearings and the ink does not, so the two agree only
    // approximately.
    EXPECT_NEAR(ink.width(), width, 4);
}

INSTANTIATE_TEST_SUITE_P(
    NineAnchors, TextAnchors,
    ::testing::Values(AlignCase{HorizontalAlign::Left, VerticalAlign::Top},
                      AlignCase{HorizontalAlign::Left, VerticalAlign::Baseline},
                      AlignCase{HorizontalAlign::Left, VerticalAlign::Bottom},
                      AlignCase{HorizontalAlign::Center, VerticalAlign::Top},
                      AlignCase{HorizontalAlign::Center, VerticalAlign::Baseline},
                      AlignCase{HorizontalAlign::Center, VerticalAlign::Bottom},
                      AlignCase{HorizontalAlign::Right, VerticalAlign::Top},
                      AlignCase{HorizontalAlign::Right, VerticalAlign::Baseline},
                      AlignCase{HorizontalAlign::Right, VerticalAlign::Bottom}));

TEST(RasterText, ClippedTextStaysInsideItsRectangle) {
    RasterSurface s(200, 60);
    s.setBkMode(BkMode::Transparent);
    useFont(s, arial(-30));
    TextOutOptions options;
    options.clipped = true;
    // The text starts at x = 10, left of this rectangle, and runs on past its right edge, so both
    // sides of the clip are exercised.
    options.rect = {30, 0, 60, 60};
    s.setTextAlign({HorizontalAlign::Left, VerticalAlign::Baseline, false});
    s.extTextOut({10, 40}, "HHHHHH", options);
    const Rect ink = inkBounds(s.image(), clWhite);
    EXPECT_GE(ink.left, 30);
    // Exact equality needs ink in column 59, the last one inside the clip. Changing the font
    // height, origin or string can move a gap between strokes there and fail the test.
    EXPECT_EQ(ink.right, 60);

    // The same text without options must spill over both edges. Otherwise the checks above could
    // pass merely because the text was short.
    RasterSurface unclipped(200, 60);
    unclipped.setBkMode(BkMode::Transparent);
    useFont(unclipped, arial(-30));
    unclipped.setTextAlign({HorizontalAlign::Left, VerticalAlign::Baseline, false});
    unclipped.extTextOut({10, 40}, "HHHHHH");
    const Rect whole = inkBounds(unclipped.image(), clWhite);
    EXPECT_LT(whole.left, 30);
    EXPECT_GT(whole.right, 60);
}

TEST(RasterText, OpaqueOptionFillsTheRectangleWithTheBackground) {
    RasterSurface s(100, 60);
    // With the mode transparent, grey can come only from the opaque option.
    s.setBkMode(BkMode::Transparent);
    s.setBkColor(kGrey);
    useFont(s, arial(-12));
    TextOutOptions options;
    options.opaque = true;
    options.rect = {5, 5, 95, 55};
    s.extTextOut({40, 20}, "x", options);
    EXPECT_EQ(pixelColor(s.image(), 5, 5), kGrey);
    EXPECT_EQ(pixelColor(s.image(), 94, 54), kGrey);
    // Right and bottom are exclusive: the fill ends at (94, 54), and (95, 55) keeps the canvas
    // colour. The "x" is drawn well away from the probed corners.
    EXPECT_EQ(pixelColor(s.image(), 95, 55), clWhite);
}

TEST(RasterText, OpaqueBackgroundModeFillsTheTextCell) {
    for (BkMode mode : {BkMode::Opaque, BkMode::Transparent}) {
        // A fresh surface for each mode, so that grey from the opaque pass cannot leak into the
        // transparent one.
        RasterSurface s(120, 60);
        s.setBkMode(mode);
        s.setBkColor(kGrey);
        useFont(s, arial(-20));
        s.textOut({10, 10}, "HH");
        const Size extent = s.textExtent("HH");
        const Color expected = mode == BkMode::Opaque ? kGrey : clWhite;
        // The probes sit in the cell's bottom-left and top-right corners, where "HH" leaves no
        // ink, so they show background alone. An extent of 30 by 22 gives (10, 31) and (39, 10);
        // the next two checks step one pixel outside, to (10, 32) and (40, 10).
        EXPECT_EQ(pixelColor(s.image(), 10, 10 + extent.cy - 1), expected);
        EXPECT_EQ(pixelColor(s.image(), 10 + extent.cx - 1, 10), expected);
        EXPECT_EQ(pixelColor(s.image(), 10 + extent.cx, 10), clWhite);
        EXPECT_EQ(pixelColor(s.image(), 10, 10 + extent.cy), clWhite);
    }
}

TEST(RasterText, EscapementTurnsTheLineCounterClockwise) {
    RasterSurface s(120, 120);
    s.setBkMode(BkMode::Transparent);
    // 900 tenths of a degree is a quarter turn, so the line climbs from (60, 100) instead of
    // running right.
    useFont(s, arial(-20, 900));
    s.setTextAlign({HorizontalAlign::Left, VerticalAlign::Baseline, false});
    s.textOut({60, 100}, "HHHH");
    const int width = s.textExtent("HHHH").cx;
    const Rect ink = inkBounds(s.image(), clWhite);
    EXPECT_LE(ink.bottom, 101);
    EXPECT_NEAR(ink.top, 100 - width, 4);
    // After the turn the glyph tops point left, so the ink lies on the left of the vertical
    // baseline at x = 60.
    EXPECT_LE(ink.right, 61);
    EXPECT_GT(ink.height(), ink.width());
}

TEST(RasterText, AdvancesPlaceEachCharacter) {
    RasterSurface s(120, 40);
    s.setBkMode(BkMode::Transparent);
    useFont(s, arial(-20));
    const std::vector<int> advances{40, 40};
    TextOutOptions options;
    options.advances = advances;
    s.extTextOut({10, 5}, "II", options);
    auto columnHasInk = [&](int from, int to) {
        for (int x = from; x < to; ++x) {
            for (int y = 0; y < 40; ++y) {
                if (pixelColor(s.image(), x, y) != clWhite) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(columnHasInk(10, 20));
    // The first "I" owns columns 10 to 49 and the second starts at 10 + 40 = 50. Stopping at 48
    // leaves two columns of slack for antialiasing before the second glyph.
    EXPECT_FALSE(columnHasInk(20, 48));
    EXPECT_TRUE(columnHasInk(50, 60));
}

TEST(RasterText, UpdateCurrentPositionDrawsAtItAndAdvances) {
    RasterSurface s(200, 40);
    useFont(s, arial(-20));
    s.setTextAlign({HorizontalAlign::Left, VerticalAlign::Top, true});
    s.moveTo({15, 5});
    // The origin passed here is ignored because the alignment asks for the current position;
    // drawing at (0, 0) would put ink left of 15 and fail the last check.
    s.textOut({0, 0}, "HH");
    EXPECT_EQ(s.currentPosition(), (Point{15 + s.textExtent("HH").cx, 5}));
    EXPECT_GE(inkBounds(s.image(), clWhite).left, 15);
}

} // namespace
