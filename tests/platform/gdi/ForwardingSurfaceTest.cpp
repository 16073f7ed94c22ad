// A surface that wraps another: every call reaches the inner surface as if it had been made there,
// both see one drawing state, and a wrapper changes only the calls it overrides.
#include "platform/gdi/ForwardingSurface.h"

#include "platform/gdi/RasterSurface.h"
#include "tests/platform/gdi/RecordingSurface.h"
#include "tests/platform/gdi/SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform::gdi;
using testing_support::arial;
using testing_support::RecordingSurface;

std::string text(const Rect& r) {
    return testing_support::toString(r);
}

/// Makes every call of the Surface interface once, each with arguments of its own, and gives
/// what the queries answered.
std::vector<std::string> useEveryCall(Surface& s) {
    std::vector<std::string> answers;
    const Size size = s.size();
    answers.push_back(std::to_string(size.cx) + "x" + std::to_string(size.cy) + " " +
                      std::to_string(s.dpiX()) + "/" + std::to_string(s.dpiY()) +
                      (s.isRaster() ? " raster" : " vector"));

    // The numbers run on from call to call, so a wrapper that swaps two fields or passes a value
    // to a neighbouring setter leaves a different list of calls behind.
    s.setPen({psDash, pmXor, 3, rgb(1, 2, 3)});
    s.setBrush({bsCross, rgb(4, 5, 6), nullptr});
    s.setBkMode(BkMode::Transparent);
    s.setBkColor(rgb(7, 8, 9));
    s.setTextColor(rgb(10, 11, 12));
    TextAlign align;
    align.horizontal = HorizontalAlign::Right;
    align.vertical = VerticalAlign::Baseline;
    s.setTextAlign(align);
    s.setPolyFillMode(PolyFillMode::Winding);
    s.setArcDirection(ArcDirection::Clockwise);
    s.setStretchMode(StretchMode::Halftone);
    s.moveTo({13, 14});
    s.setWorldTransform({1, 0, 0, 1, 15, 16});
    // A default-constructed transform replaces the offset of 15, 16, so the offset is not in force
    // for the clipping, text and shapes that follow.
    s.setWorldTransform({});

    answers.push_back("save " + std::to_string(s.save()));
    const std::vector<Rect> clip{{1, 2, 300, 400}, {5, 6, 7, 8}};
    s.setClipRects(clip, ClipCombine::Copy);
    s.intersectClipRect({2, 3, 200, 300});
    answers.push_back("clipBox " + text(s.clipBox()));
    // A surface that reports no clip list answers 2 here, the size of `clip`, so the query always
    // yields a number that the two runs can compare.
    answers.push_back("clipRects " + std::to_string(s.clipRects().value_or(clip).size()));
    s.resetClip();
    answers.push_back(s.clipRects() ? "clip" : "no clip");
    s.restore();
    // Two saves and an explicit argument put the other form of restore through the wrapper; the
    // plain call above uses the default argument.
    s.save();
    s.save();
    s.restore(1);

    s.selectFont(s.createFont(arial(-17)));
    const TextMetrics metrics = s.textMetrics();
    answers.push_back("metrics " + std::to_string(metrics.ascent) + "," +
                      std::to_string(metrics.height));
    answers.push_back("extent " + std::to_string(s.textExtent("Claim").cx));
    answers.push_back("charsets " + std::to_string(s.faceCharSets("Symbol").size()));

    const std::vector<Point> points{{20, 21}, {22, 23}, {24, 25}, {26, 27}};
    // The two counts split the four points into two runs of 2. polyPolyline below gets only the
    // first count along with all four points, so the lengths of both spans have to arrive as they
    // were given.
    const std::vector<int> counts{2, 2};
    s.lineTo({17, 18});
    s.rectangle({30, 31, 32, 33});
    s.ellipse({34, 35, 36, 37});
    s.roundRect({38, 39, 40, 41}, 42, 43);
    s.arc({44, 45, 46, 47}, {48, 49}, {50, 51});
    s.chord({52, 53, 54, 55}, {56, 57}, {58, 59});
    s.pie({60, 61, 62, 63}, {64, 65}, {66, 67});
    s.polygon(points);
    s.polyline(std::span(points).first(3));
    s.polylineTo(std::span(points).last(2));
    s.polyPolygon(points, counts);
    s.polyPolyline(points, std::span(counts).first(1));
    s.polyBezier(points);
    // Three points are enough here, since the current position serves as the start of the curve;
    // polyBezier above needs four because it brings its own start.
    s.polyBezierTo(std::span(points).last(3));

    // Filling, stroking or clipping with a path uses it up, as in GDI, so each of these calls gets
    // a beginPath and endPath of its own. The last path is dropped by abortPath while it is still
    // open.
    s.beginPath();
    s.closeFigure();
    s.endPath();
    s.fillPath();
    s.beginPath();
    s.endPath();
    s.strokePath();
    s.beginPath();
    s.endPath();
    s.strokeAndFillPath();
    s.beginPath();
    s.endPath();
    s.selectClipPath(ClipCombine::Or);
    s.beginPath();
    s.abortPath();

    s.fillRect({70, 71, 72, 73});
    s.frameRect({74, 75, 76, 77});
    s.drawFocusRect({78, 79, 80, 81});
    s.floodFill({82, 83}, rgb(84, 85, 86), FloodFillStyle::Border);
    s.patBlt({87, 88, 89, 90}, PATINVERT);
    s.setPixel({91, 92}, rgb(93, 94, 95));
    answers.push_back("pixel " + std::to_string(s.getPixel({91, 92})));

    const std::vector<int> advances{5, 6};
    TextOutOptions options;
    options.clipped = true;
    options.rect = {96, 97, 98, 99};
    options.advances = advances;
    s.extTextOut({100, 101}, "Adjuster", options);
    s.textOut({102, 103}, "Note");

    // The three source rectangles differ and all lie within the 4 × 3 image, so none of the calls
    // depends on how a source outside the image is treated.
    const Image32 image(4, 3, 0xFF102030u);
    s.stretchBlt({110, 111, 112, 113}, image, {0, 0, 2, 1}, SRCINVERT);
    s.alphaBlend({118, 119, 120, 121}, image, {0, 1, 3, 3}, 77);
    s.brushCopy({122, 123, 124, 125}, image, {1, 0, 4, 2}, rgb(126, 127, 128));

    // The position is asked for last, so that it reflects all the moves and the drawing calls that
    // carry the position along.
    answers.push_back("at " + testing_support::toString(s.currentPosition()));
    return answers;
}

TEST(ForwardingSurface, EveryCallReachesTheInnerSurfaceAsIfItWereMadeThere) {
    // Width and height differ, and so do the two resolutions; a wrapper that mixed up 500 with 600
    // or 120 with 144 would give another first answer.
    RecordingSurface direct({500, 600}, 120, 144);
    const std::vector<std::string> answeredDirectly = useEveryCall(direct);

    RecordingSurface inner({500, 600}, 120, 144);
    ForwardingSurface wrapper(inner);
    // The answers show whether results come back through the wrapper; the call lists compared next
    // show whether arguments, order and number of calls stay the same.
    EXPECT_EQ(useEveryCall(wrapper), answeredDirectly);
    EXPECT_EQ(inner.calls(), direct.calls());
}

TEST(ForwardingSurface, WrapperAndInnerSurfaceShareOneDrawingState) {
    RasterSurface inner(40, 40);
    ForwardingSurface wrapper(inner);

    // Set on either side, seen on the other.
    wrapper.setPen({psDot, pmCopy, 1, rgb(255, 0, 0)});
    EXPECT_EQ(inner.pen(), (Pen{psDot, pmCopy, 1, rgb(255, 0, 0)}));
    inner.setBkColor(rgb(0, 0, 255));
    EXPECT_EQ(wrapper.bkColor(), rgb(0, 0, 255));

    // What the inner surface's drawing does to the state, the wrapper reads at once.
    wrapper.moveTo({2, 3});
    wrapper.lineTo({20, 30});
    EXPECT_EQ(wrapper.currentPosition(), (Point{20, 30}));
    TextAlign updating;
    updating.updateCurrentPosition = true;
    wrapper.setTextAlign(updating);
    // With updateCurrentPosition set, the text starts at the current position (20,30) and not at
    // the (0,0) passed in. It then moves the position right by the text's width and leaves y at
    // 30.
    wrapper.extTextOut({0, 0}, "Claim");
    EXPECT_EQ(wrapper.currentPosition(), (Point{20 + inner.textExtent("Claim").cx, 30}));

    // A restore through the wrapper brings the state back on both.
    wrapper.save();
    wrapper.setPen({psSolid, pmCopy, 5, rgb(0, 255, 0)});
    wrapper.moveTo({1, 1});
    wrapper.restore();
    // The pen is checked against the one in force before save; the position is only checked to be
    // the same on both sides.
    EXPECT_EQ(wrapper.pen(), (Pen{psDot, pmCopy, 1, rgb(255, 0, 0)}));
    EXPECT_EQ(inner.currentPosition(), wrapper.currentPosition());

    // A font selected through the wrapper is the one the inner surface measures with.
    const int defaultWidth = inner.textExtent("Adjuster").cx;
    wrapper.selectFont(wrapper.createFont(arial(-30)));
    // Nothing selects a font on `inner` directly, so the wider text can only come from the font
    // chosen through the wrapper.
    EXPECT_GT(inner.textExtent("Adjuster").cx, defaultWidth);
    EXPECT_EQ(wrapper.font(), inner.font());
}

/// A scene that needs the state hook on the inner surface: a font realised on selection, and a
/// move that starts a new figure of a path.
void drawScene(Surface& s) {
    s.setBkMode(BkMode::Transparent);
    s.selectFont(s.createFont(arial(-14)));
    s.textOut({2, 2}, "Total");
    s.setBrush({bsSolid, rgb(200, 40, 40), nullptr});
    const std::vector<Point> corner{{30, 24}, {30, 38}};
    s.beginPath();
    s.moveTo({4, 24});
    s.polylineTo(corner);
    // This move ends the triangle (4,24), (30,24), (30,38) and starts a second figure. Were it
    // lost, the next line would run on from (30,38) instead of starting at (40,24).
    s.moveTo({40, 24});
    s.lineTo({60, 38});
    s.endPath();
    s.strokeAndFillPath();
    // The last test paints this box white again to get the scene without it, so nothing else in
    // the scene may reach into it.
    s.rectangle({34, 2, 60, 20});
}

/// Draws everything the inner surface is asked to, except rectangles.
class WithoutRectangles final : public ForwardingSurface {
public:
    using ForwardingSurface::ForwardingSurface;
    void rectangle(const Rect&) override {}
};

TEST(ForwardingSurface, AWrapperChangesOnlyTheCallsItOverrides) {
    RasterSurface direct(64, 40);
    drawScene(direct);
    RasterSurface throughWrapper(64, 40);
    ForwardingSurface wrapper(throughWrapper);
    drawScene(wrapper);
    EXPECT_TRUE(throughWrapper.image() == direct.image());

    RasterSurface unboxed(64, 40);
    WithoutRectangles withoutRectangles(unboxed);
    drawScene(withoutRectangles);
    direct.setBrush({bsSolid, clWhite, nullptr});
    direct.setPen({psClear, pmCopy, 1, clWhite});
    // A rectangle with a one-pixel pen and fillRect both leave out the right and bottom edge, so
    // the same four numbers cover each pixel that the scene's rectangle painted.
    direct.fillRect({34, 2, 60, 20});
    EXPECT_TRUE(unboxed.image() == direct.image());
}

} // namespace
