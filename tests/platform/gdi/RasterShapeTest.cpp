// Where the raster surface puts the pixels of each shape.
#include "platform/gdi/RasterSurface.h"
#include "tests/platform/gdi/SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace platform::gdi;
using testing_support::inkBounds;
using testing_support::pixelColor;
using testing_support::pixelText;

constexpr Color kGrey = rgb(128, 128, 128);
// The legend covers the three colours that most pictures below are made of; a test that paints red
// brings its own legend or asks for single pixels.
const std::map<Color, char> kLegend{{clWhite, '.'}, {clBlack, '#'}, {kGrey, 'o'}};

QRect whole(const RasterSurface& s) {
    return s.image().rect();
}

void setPen(Surface& s, TPenStyle style, int width, TPenMode mode = pmCopy) {
    s.setPen({style, mode, width, clBlack});
}

TEST(RasterShapes, RectangleLeavesRightAndBottomEdgeOut) {
    RasterSurface s(10, 7);
    s.setBrush({bsSolid, kGrey, nullptr});
    // The box covers columns 2 to 7 and rows 1 to 5. The outline takes the outermost of these,
    // which leaves columns 3 to 6 and rows 2 to 4 for the brush.
    s.rectangle({2, 1, 8, 6});
    EXPECT_EQ(pixelText(s.image(), whole(s), kLegend), "..........\n"
                                                       "..######..\n"
                                                       "..#oooo#..\n"
                                                       "..#oooo#..\n"
                                                       "..#oooo#..\n"
                                                       "..######..\n"
                                                       "..........");
}

struct OutlineCase {
    const char* name;
    TPenStyle style;
    int width;
    // The bounds of all pixels that are not white, with right and bottom one past the last such
    // pixel, as in the boxes passed to the surface.
    Rect expected;
};

class OutlineExtent : public ::testing::TestWithParam<OutlineCase> {};

// The pixels a shape reaches for a box of (4,4)-(16,12): a one-pixel pen stays on the box's
// last pixels, a wider pen is centred on them, psInsideFrame stays inside, and without a pen the
// filled area is one pixel smaller.
TEST_P(OutlineExtent, RectangleAndEllipseReachTheSamePixels) {
    const OutlineCase& c = GetParam();
    for (bool isEllipse : {false, true}) {
        // Each shape gets a fresh surface, so the bounds measured for the ellipse cannot include
        // pixels of the rectangle.
        RasterSurface s(24, 20);
        setPen(s, c.style, c.width);
        s.setBrush({bsSolid, kGrey, nullptr});
        if (isEllipse) {
            s.ellipse({4, 4, 16, 12});
        } else {
            s.rectangle({4, 4, 16, 12});
        }
        EXPECT_EQ(inkBounds(s.image(), clWhite), c.expected)
            << c.name << (isEllipse ? " ellipse" : " rectangle");
    }
}

// The box's last pixels are columns 4 to 15 and rows 4 to 11. A 3-pixel pen adds one on each side,
// columns 3 to 16, hence {3, 3, 17, 13}. A 2-pixel pen cannot be centred evenly and adds its extra
// pixel at the left and top only, hence {3, 3, 16, 12}. Width 0 draws like width 1.
INSTANTIATE_TEST_SUITE_P(
    Pens, OutlineExtent,
    ::testing::Values(OutlineCase{"1 px", psSolid, 1, {4, 4, 16, 12}},
                      OutlineCase{"0 px", psSolid, 0, {4, 4, 16, 12}},
                      OutlineCase{"clear", psClear, 1, {4, 4, 15, 11}},
                      OutlineCase{"2 px", psSolid, 2, {3, 3, 16, 12}},
                      OutlineCase{"3 px", psSolid, 3, {3, 3, 17, 13}},
                      OutlineCase{"3 px inside frame", psInsideFrame, 3, {4, 4, 16, 12}},
                      OutlineCase{"4 px inside frame", psInsideFrame, 4, {4, 4, 16, 12}}),
    [](const auto& param) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique: "3 px inside frame" becomes "3_px_inside_frame". The cast matters because
        // isalnum is undefined for negative char values.
        std::string n = param.param.name;
        for (char& ch : n) {
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        }
        return n;
    });

TEST(RasterShapes, InsetCornersKeepAThreePixelOutlineInsideTheBox) {
    // A report box from (10,10) to (20,16) with a 3-pixel pen is drawn from (11,11) to (20,16).
    RasterSurface s(30, 30);
    setPen(s, psSolid, 3);
    s.setBrush({bsClear, clWhite, nullptr});
    s.rectangle({11, 11, 20, 16});
    // The drawn box ends at column 19 and row 15, and the pen adds one pixel all round: columns 10
    // to 20, rows 10 to 16. The left side covers columns 10, 11 and 12, so column 13 is the first
    // white one.
    EXPECT_EQ(inkBounds(s.image(), clWhite), (Rect{10, 10, 21, 17}));
    EXPECT_EQ(pixelColor(s.image(), 10, 13), clBlack);
    EXPECT_EQ(pixelColor(s.image(), 13, 13), clWhite);
}

struct LineCase {
    Point from;
    Point to;
    Point firstDrawn;
    // The pixel just before `to` in the direction of travel, the last one the line may colour.
    Point lastDrawn;
};

class LineToRule : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineToRule, DrawsFromTheStartButNotTheEndPixel) {
    const LineCase& c = GetParam();
    RasterSurface s(20, 20);
    s.moveTo(c.from);
    s.lineTo(c.to);
    EXPECT_EQ(pixelColor(s.image(), c.firstDrawn.x, c.firstDrawn.y), clBlack);
    EXPECT_EQ(pixelColor(s.image(), c.lastDrawn.x, c.lastDrawn.y), clBlack);
    // The end pixel stays white although the position moves onto it. A following lineTo starts
    // there and draws it, so joined lines paint the shared pixel once.
    EXPECT_EQ(pixelColor(s.image(), c.to.x, c.to.y), clWhite);
    EXPECT_EQ(s.currentPosition(), c.to);
}

// Each line leaves out the pixel it ends on, not the one furthest right or down: going from x = 12
// to 2 draws 12 and stops at 3. Both axes and two diagonals are covered.
INSTANTIATE_TEST_SUITE_P(Directions, LineToRule,
                         ::testing::Values(LineCase{{2, 5}, {12, 5}, {2, 5}, {11, 5}},
                                           LineCase{{12, 5}, {2, 5}, {12, 5}, {3, 5}},
                                           LineCase{{4, 2}, {4, 15}, {4, 2}, {4, 14}},
                                           LineCase{{2, 2}, {12, 12}, {2, 2}, {11, 11}},
                                           LineCase{{12, 2}, {2, 12}, {12, 2}, {3, 11}}));

TEST(RasterShapes, XorPolygonPaintsEachOutlinePixelOnce) {
    // Corners drawn twice would cancel out under XOR.
    RasterSurface s(12, 12);
    setPen(s, psSolid, 1, pmXor);
    // XOR with white turns the white surface black, and a second pass would turn it back to white,
    // which makes a doubled corner visible. A black pen would change nothing under XOR.
    s.setPen({psSolid, pmXor, 1, clWhite});
    s.setBrush({bsClear, clWhite, nullptr});
    // The outline runs through the corner points themselves, so pixels 2 to 9 are drawn on both
    // axes, one more than a rectangle with the same numbers would reach. The picture below starts
    // at (1,1), so its second column is x = 2.
    const std::vector<Point> square{{2, 2}, {9, 2}, {9, 9}, {2, 9}};
    s.polygon(square);
    EXPECT_EQ(pixelText(s.image(), QRect(1, 1, 10, 10), kLegend), "..........\n"
                                                                  ".########.\n"
                                                                  ".#......#.\n"
                                                                  ".#......#.\n"
                                                                  ".#......#.\n"
                                                                  ".#......#.\n"
                                                                  ".#......#.\n"
                                                                  ".#......#.\n"
                                                                  ".########.\n"
                                                                  "..........");
}

TEST(RasterShapes, PolygonFillLeavesRightAndBottomEdgeOut) {
    RasterSurface s(12, 12);
    setPen(s, psClear, 1);
    s.setBrush({bsSolid, kGrey, nullptr});
    const std::vector<Point> square{{2, 2}, {8, 2}, {8, 6}, {2, 6}};
    s.polygon(square);
    // Without a pen the polygon fills columns 2 to 7 and rows 2 to 5, right up to its right and
    // bottom edge. A rectangle call without a pen stops one pixel earlier, as the "clear" outline
    // case shows.
    EXPECT_EQ(inkBounds(s.image(), clWhite), (Rect{2, 2, 8, 6}));
}

TEST(RasterShapes, DashedLineShowsItsPatternAndOpaqueGaps) {
    RasterSurface s(40, 3);
    s.setPen({psDot, pmCopy, 1, clBlack});
    s.setBkColor(kGrey);
    s.setBkMode(BkMode::Opaque);
    s.moveTo({0, 1});
    s.lineTo({13, 1});
    // Dots are three pixels on and three off. The line to x = 13 colours pixels 0 to 12, so the
    // last one begins a new dot and pixel 13 stays white. Opaque mode paints the gaps in the
    // background colour; the second line leaves them untouched and starts its pattern afresh.
    EXPECT_EQ(pixelText(s.image(), QRect(0, 1, 14, 1), kLegend), "###ooo###ooo#.");
    s.setBkMode(BkMode::Transparent);
    s.moveTo({0, 2});
    s.lineTo({13, 2});
    EXPECT_EQ(pixelText(s.image(), QRect(0, 2, 14, 1), kLegend), "###...###...#.");
}

TEST(RasterShapes, FrameRectIsOnePixelOfBrush) {
    RasterSurface s(8, 6);
    s.setBrush({bsSolid, kGrey, nullptr});
    // The frame is painted with the brush rather than the pen, lies within the box at columns 1 to
    // 6 and rows 1 to 4, and leaves the inside alone.
    s.frameRect({1, 1, 7, 5});
    EXPECT_EQ(pixelText(s.image(), whole(s), kLegend), "........\n"
                                                       ".oooooo.\n"
                                                       ".o....o.\n"
                                                       ".o....o.\n"
                                                       ".oooooo.\n"
                                                       "........");
}

TEST(RasterShapes, FocusRectInvertsEveryOtherPixelAndUndoesItself) {
    RasterSurface s(8, 6);
    s.drawFocusRect({1, 1, 7, 5});
    // On the border, the pixels whose x + y is even are inverted: (1,1), (3,1) and (5,1) on the
    // first row, then (6,2), (1,3) and (2,4). The pattern therefore runs on round the corners
    // without two neighbours being set.
    EXPECT_EQ(pixelText(s.image(), whole(s), kLegend), "........\n"
                                                       ".#.#.#..\n"
                                                       "......#.\n"
                                                       ".#......\n"
                                                       "..#.#.#.\n"
                                                       "........");
    // Inverting the same pixels again turns them white, and inkBounds gives an empty rectangle
    // when nothing differs from the background.
    s.drawFocusRect({1, 1, 7, 5});
    EXPECT_EQ(inkBounds(s.image(), clWhite), Rect{});
}

struct HatchCase {
    TBrushStyle style;
    // The expected 8 × 8 tile as pixelText writes it, rows from top to bottom.
    const char* period;
};

class Hatches : public ::testing::TestWithParam<HatchCase> {};

TEST_P(Hatches, RepeatEveryEightPixelsFromTheDeviceOrigin) {
    const HatchCase& c = GetParam();
    RasterSurface s(16, 16);
    s.setBrush({c.style, clBlack, nullptr});
    s.setBkMode(BkMode::Transparent);
    s.fillRect({0, 0, 16, 16});
    // The second window lies 8 pixels further both right and down. A hatch that repeated every 7
    // pixels could match the first tile but not this one.
    EXPECT_EQ(pixelText(s.image(), QRect(0, 0, 8, 8), kLegend), c.period);
    EXPECT_EQ(pixelText(s.image(), QRect(8, 8, 8, 8), kLegend), c.period);
}

// Lines run along row 3 and column 4, and bsCross joins the two. The diagonals hold the pixels
// with x = y and with x + y = 7, and bsDiagCross joins those.
INSTANTIATE_TEST_SUITE_P(
    Styles, Hatches,
    ::testing::Values(HatchCase{bsHorizontal, "........\n........\n........\n########\n"
                                              "........\n........\n........\n........"},
                      HatchCase{bsVertical, "....#...\n....#...\n....#...\n....#...\n"
                                            "....#...\n....#...\n....#...\n....#..."},
                      HatchCase{bsFDiagonal, "#.......\n.#......\n..#.....\n...#....\n"
                                             "....#...\n.....#..\n......#.\n.......#"},
                      HatchCase{bsBDiagonal, ".......#\n......#.\n.....#..\n....#...\n"
                                             "...#....\n..#.....\n.#......\n#......."},
                      HatchCase{bsCross, "....#...\n....#...\n....#...\n########\n"
                                         "....#...\n....#...\n....#...\n....#..."},
                      HatchCase{bsDiagCross, "#......#\n.#....#.\n..#..#..\n...##...\n"
                                             "...##...\n..#..#..\n.#....#.\n#......#"}));

TEST(RasterShapes, HatchGapsTakeTheBackgroundColourWhenOpaque) {
    // The surface starts out red, so a grey gap proves that the background colour was painted
    // there; transparent gaps would still be red. Row 3 is the hatch line itself.
    RasterSurface s(8, 8, 96, 96, rgb(255, 0, 0));
    s.setBrush({bsHorizontal, clBlack, nullptr});
    s.setBkColor(kGrey);
    s.setBkMode(BkMode::Opaque);
    s.fillRect({0, 0, 8, 8});
    EXPECT_EQ(pixelColor(s.image(), 0, 0), kGrey);
    EXPECT_EQ(pixelColor(s.image(), 0, 3), clBlack);
}

TEST(RasterShapes, FloodFillSurfaceFillsOnlyTheConnectedColour) {
    RasterSurface s(12, 8);
    s.setBrush({bsClear, clWhite, nullptr});
    s.rectangle({1, 1, 7, 7}); // a closed black frame around a white hole
    s.setBrush({bsSolid, kGrey, nullptr});
    // In Surface mode the colour names what is replaced: the fill spreads over white pixels
    // connected to (3,3), which are columns and rows 2 to 5. The white outside the frame is cut
    // off from them and stays.
    s.floodFill({3, 3}, clWhite, FloodFillStyle::Surface);
    EXPECT_EQ(pixelText(s.image(), whole(s), kLegend), "............\n"
                                                       ".######.....\n"
                                                       ".#oooo#.....\n"
                                                       ".#oooo#.....\n"
                                                       ".#oooo#.....\n"
                                                       ".#oooo#.....\n"
                                                       ".######.....\n"
                                                       "............");
}

TEST(RasterShapes, FloodFillBorderFillsEverythingUpToTheBorder) {
    RasterSurface s(12, 8);
    s.setBrush({bsClear, clWhite, nullptr});
    s.rectangle({1, 1, 7, 7});
    s.setPen({psSolid, pmCopy, 1, kGrey});
    // The line colours x = 2 to 5 and leaves out its end pixel on the frame, so the black border
    // stays closed. It cuts the hole in two, and a fill that followed only white would never reach
    // the row below it.
    s.moveTo({2, 4});
    s.lineTo({6, 4}); // another colour inside is filled over
    s.setBrush({bsSolid, rgb(255, 0, 0), nullptr});
    // In Border mode the colour names where the fill stops, so white and grey are both replaced
    // until black is met.
    s.floodFill({3, 2}, clBlack, FloodFillStyle::Border);
    const std::map<Color, char> legend{{clWhite, '.'}, {clBlack, '#'}, {rgb(255, 0, 0), 'r'}};
    EXPECT_EQ(pixelText(s.image(), whole(s), legend), "............\n"
                                                      ".######.....\n"
                                                      ".#rrrr#.....\n"
                                                      ".#rrrr#.....\n"
                                                      ".#rrrr#.....\n"
                                                      ".#rrrr#.....\n"
                                                      ".######.....\n"
                                                      "............");
    // Starting on the border colour itself fills nothing.
    s.floodFill({1, 1}, clBlack, FloodFillStyle::Border);
    EXPECT_EQ(pixelColor(s.image(), 1, 1), clBlack);
}

TEST(RasterShapes, PieRunsCounterClockwiseFromStartToEndRadial) {
    RasterSurface s(40, 40);
    s.setPen({psClear, pmCopy, 1, clBlack});
    // Without a pen the filled area ends one pixel short, so a box of 41 × 41 covers the whole 40
    // × 40 surface, with the centre near (20,20). The four probes below then sit one in each
    // quarter.
    s.setBrush({bsSolid, clBlack, nullptr});
    // From the radial to the right (3 o'clock) to the one at the top: the upper-right quarter.
    s.pie({0, 0, 41, 41}, {40, 20}, {20, 0});
    EXPECT_EQ(pixelColor(s.image(), 30, 10), clBlack);
    EXPECT_EQ(pixelColor(s.image(), 10, 10), clWhite);
    EXPECT_EQ(pixelColor(s.image(), 10, 30), clWhite);
    EXPECT_EQ(pixelColor(s.image(), 30, 30), clWhite);

    // Swapped radials give the other three quarters.
    RasterSurface t(40, 40);
    t.setPen({psClear, pmCopy, 1, clBlack});
    t.setBrush({bsSolid, clBlack, nullptr});
    t.pie({0, 0, 41, 41}, {20, 0}, {40, 20});
    // Counter-clockwise from the top to 3 o'clock leads round by the left and the bottom, so only
    // the upper-right quarter is left out.
    EXPECT_EQ(pixelColor(t.image(), 30, 10), clWhite);
    EXPECT_EQ(pixelColor(t.image(), 10, 10), clBlack);
    EXPECT_EQ(pixelColor(t.image(), 10, 30), clBlack);
    EXPECT_EQ(pixelColor(t.image(), 30, 30), clBlack);
}

TEST(RasterShapes, ClipRectanglesLimitDrawing) {
    RasterSurface s(10, 10);
    s.setBrush({bsSolid, clBlack, nullptr});
    s.setClipRect({2, 2, 8, 8});
    s.excludeClipRect({4, 4, 6, 6});
    s.fillRect({0, 0, 10, 10});
    EXPECT_EQ(inkBounds(s.image(), clWhite), (Rect{2, 2, 8, 8}));
    // The bounds above cannot reveal the excluded hole, so a pixel in it is checked too. clipBox
    // likewise gives only the outer bounds and ignores the hole.
    EXPECT_EQ(pixelColor(s.image(), 4, 4), clWhite);
    EXPECT_EQ(s.clipBox(), (Rect{2, 2, 8, 8}));

    // The clip belongs to the saved state. With no clip at all clipRects gives no value, which is
    // different from a list without rectangles, and restore brings back the earlier clip.
    s.save();
    s.resetClip();
    EXPECT_FALSE(s.clipRects().has_value());
    s.restore();
    EXPECT_EQ(s.clipBox(), (Rect{2, 2, 8, 8}));
}

// A picture's clip path may reach far beyond the surface: what lies on it still clips, though
// Qt's own polygon regions give up on paths of more than about 100,000 rows.
TEST(RasterShapes, AClipPathFarTallerThanTheSurfaceClipsWhatShows) {
    RasterSurface s(40, 40);
    s.beginPath();
    s.moveTo({5, -150000});
    s.lineTo({15, -150000});
    s.lineTo({15, 150000});
    // The left edge leans from x = 5 at the top to 6 at the bottom, so the path is not a plain
    // rectangle. At row 20 it is open from about 5.5 to 15, which puts the probe at 10 inside and
    // those at 2 and 20 outside.
    s.lineTo({6, 150000});
    s.closeFigure();
    s.endPath();
    s.selectClipPath(ClipCombine::Copy);
    s.setBrush({bsSolid, clBlack, nullptr});
    s.fillRect({0, 0, 40, 40});
    EXPECT_EQ(pixelColor(s.image(), 10, 20), clBlack);
    EXPECT_EQ(pixelColor(s.image(), 2, 20), clWhite);
    EXPECT_EQ(pixelColor(s.image(), 20, 20), clWhite);
}

// Only the part of a clip path that can show is turned into a region: Qt builds a polygon's
// region a scanline at a time, copying all of it for each, so rows beyond the surface would
// cost time and memory for nothing.
TEST(RasterShapes, AClipPathReachingPastTheSurfaceKeepsOnlyWhatCanShow) {
    struct Case {
        const char* what;
        std::vector<Point> outline;
        Point inside, outside;
    };
    const Case cases[] = {
        {"20,000 rows tall",
         {{5, -10000}, {15, -10000}, {15, 10000}, {6, 10000}},
         {10, 20},
         {20, 20}},
        {"20,000 columns wide",
         {{-10000, 5}, {10000, 5}, {10000, 15}, {-10000, 16}},
         {20, 10},
         {20, 30}},
        {"past one edge", {{-3, -3}, {30, -3}, {30, 30}, {-3, 30}}, {10, 10}, {35, 35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RasterSurface s(40, 40);
        s.beginPath();
        s.moveTo(c.outline.front());
        for (std::size_t i = 1; i < c.outline.size(); ++i) {
            s.lineTo(c.outline[i]);
        }
        s.closeFigure();
        s.endPath();
        s.selectClipPath(ClipCombine::Copy);
        const auto rects = s.clipRects();
        ASSERT_TRUE(rects.has_value());
        for (const Rect& r : *rects) {
            // One pixel of margin round the 40 × 40 surface is allowed, hence -1 and 41. An empty
            // list would pass this loop as well, so the fill below also checks that the clip still
            // lets the inside point through.
            EXPECT_TRUE(r.left >= -1 && r.top >= -1 && r.right <= 41 && r.bottom <= 41)
                << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        }
        s.setBrush({bsSolid, clBlack, nullptr});
        s.fillRect({0, 0, 40, 40});
        EXPECT_EQ(pixelColor(s.image(), c.inside.x, c.inside.y), clBlack);
        EXPECT_EQ(pixelColor(s.image(), c.outside.x, c.outside.y), clWhite);
    }
}

TEST(RasterShapes, AClipSetAfterClippingWasSwitchedOffStillClips) {
    // Two separate rectangles with a gap between them: a clip reduced to their common bounds would
    // let (4,4) through.
    const Rect two[] = {{1, 1, 3, 3}, {6, 6, 9, 9}};
    struct Case {
        const char* what;
        void (*switchOff)(RasterSurface&);
    };
    const Case cases[] = {
        {"restored to a level without a clip",
         [](RasterSurface& s) {
             // What this restores depends on the surface: `s` below returns to its clip of the
             // whole surface, while `empty` had none when it was saved and so ends up with
             // clipping off.
             s.save();
             s.intersectClipRect({0, 0, 5, 5});
             s.restore();
         }},
        {"reset",
         [](RasterSurface& s) {
             s.resetClip();
         }},
    };
    for (const Case& c : cases) {
        RasterSurface s(10, 10);
        s.setBrush({bsSolid, clBlack, nullptr});
        s.setClipRect({0, 0, 10, 10});
        c.switchOff(s);
        s.setClipRects(two, ClipCombine::Copy);
        s.fillRect({0, 0, 10, 10});
        EXPECT_EQ(inkBounds(s.image(), clWhite), (Rect{1, 1, 9, 9})) << c.what;
        EXPECT_EQ(pixelColor(s.image(), 4, 4), clWhite) << c.what;

        RasterSurface empty(10, 10);
        empty.setBrush({bsSolid, clBlack, nullptr});
        c.switchOff(empty);
        // An empty list set with Copy is still a clip, one that lets nothing through. Taking it
        // for "no clip" would paint the whole surface.
        empty.setClipRects({}, ClipCombine::Copy);
        empty.fillRect({0, 0, 10, 10});
        EXPECT_EQ(inkBounds(empty.image(), clWhite), (Rect{}))
            << c.what << ": an empty clip shows nothing";
    }
}

TEST(RasterShapes, PathIsFilledOnlyWhenAsked) {
    RasterSurface s(12, 12);
    s.setPen({psClear, pmCopy, 1, clBlack});
    s.setBrush({bsSolid, clBlack, nullptr});
    s.beginPath();
    s.moveTo({2, 2});
    s.lineTo({8, 2});
    s.lineTo({8, 8});
    s.lineTo({2, 8});
    s.closeFigure();
    s.endPath();
    // Between beginPath and endPath the lines are only recorded, and closing the path paints
    // nothing either.
    EXPECT_EQ(inkBounds(s.image(), clWhite), Rect{});
    s.fillPath();
    // The path fills the same pixels as a polygon without a pen: columns and rows 2 to 7, with the
    // right and bottom edge left out.
    EXPECT_EQ(inkBounds(s.image(), clWhite), (Rect{2, 2, 8, 8}));
}

} // namespace
