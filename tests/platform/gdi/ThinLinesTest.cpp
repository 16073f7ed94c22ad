/*
 * Checks how one-pixel lines are broken into runs of pixels, solid or following a dash pattern.
 * Each test feeds segments to a rasterizer, which appends runs to the caller's vector, and
 * compares them as runs, as a row of text or as sorted pixels. The rasterizer carries its place in
 * the pattern from one segment to the next, so the order of calls matters. Given a window, it must
 * yield the same pixels inside it as it does without one.
 */
#include "platform/gdi/ThinLines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace platform::gdi;

/// The pixels of the runs on one row as text: '#' on, 'o' a gap, '.' untouched.
std::string row(const std::vector<PixelRun>& runs, int y, int width) {
    std::string out(std::size_t(width), '.');
    for (const PixelRun& r : runs) {
        for (int yy = r.y; yy < r.y + r.height; ++yy) {
            for (int x = r.x; x < r.x + r.width; ++x) {
                if (yy == y && x >= 0 && x < width) {
                    out[std::size_t(x)] = r.on ? '#' : 'o';
                }
            }
        }
    }
    return out;
}

TEST(ThinLines, HorizontalAndVerticalSegmentsBecomeOneRun) {
    std::vector<PixelRun> runs;
    ThinLineRasterizer lines;
    lines.addSegment({2, 3}, {9, 3}, runs);
    lines.addSegment({5, 10}, {5, 4}, runs);
    // A segment includes its start and leaves out its end, so x 2 to 9 gives 7 pixels. The
    // vertical one goes up from 10 and stops before 4: it covers y 5 to 10, and its run still
    // starts at the top.
    EXPECT_EQ(runs, (std::vector<PixelRun>{{2, 3, 7, 1, true}, {5, 5, 1, 6, true}}));
}

TEST(ThinLines, AZeroLengthSegmentDrawsNothing) {
    std::vector<PixelRun> runs;
    ThinLineRasterizer().addSegment({4, 4}, {4, 4}, runs);
    EXPECT_TRUE(runs.empty());
}

TEST(ThinLines, DiagonalStepsOnePixelEachWay) {
    std::vector<PixelRun> runs;
    ThinLineRasterizer().addSegment({0, 0}, {4, 4}, runs);
    EXPECT_EQ(runs.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(runs[std::size_t(i)], (PixelRun{i, i, 1, 1, true}));
    }
}

TEST(ThinLines, StylePatternCarriesOnAcrossSegments) {
    std::vector<PixelRun> runs;
    ThinLineRasterizer lines(dashPattern(psDashDot));
    lines.addSegment({0, 0}, {14, 0}, runs);
    lines.addSegment({14, 0}, {30, 0}, runs);
    // The pattern is 9 on, 6 off, 3 on, 6 off. The joint at x = 14 falls on the last pixel of the
    // first gap; a pattern restarted there would show 9 lit pixels instead.
    EXPECT_EQ(row(runs, 0, 31), "#########oooooo###oooooo######.");
}

TEST(ThinLines, PatternsOfTheStyledPens) {
    // begin() and end() come from separate calls, so both calls must give views of the same
    // storage.
    EXPECT_EQ(std::vector<int>(dashPattern(psDash).begin(), dashPattern(psDash).end()),
              (std::vector<int>{18, 6}));
    EXPECT_EQ(std::vector<int>(dashPattern(psDashDotDot).begin(), dashPattern(psDashDotDot).end()),
              (std::vector<int>{9, 3, 3, 3, 3, 3}));
    EXPECT_TRUE(dashPattern(psSolid).empty());
    EXPECT_TRUE(dashPattern(psInsideFrame).empty());
}

} // namespace

namespace {

struct Pixel {
    int x;
    int y;
    bool on;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

std::vector<Pixel> pixelsOf(const std::vector<platform::gdi::PixelRun>& runs,
                            const platform::gdi::Rect& within) {
    std::vector<Pixel> pixels;
    for (const auto& run : runs) {
        for (int y = run.y; y < run.y + run.height; ++y) {
            for (int x = run.x; x < run.x + run.width; ++x) {
                if (x >= within.left && x < within.right && y >= within.top && y < within.bottom) {
                    pixels.push_back({x, y, run.on});
                }
            }
        }
    }
    // Clipping may cut the runs at other places, so the two results are compared pixel by pixel,
    // in order of row, then column. A pixel drawn twice stays in the list twice.
    std::sort(pixels.begin(), pixels.end(),
              [](const Pixel& a, const Pixel& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return pixels;
}

} // namespace

TEST(ThinLines, AVisibleWindowKeepsExactlyThePixelsInsideItAndThePatternPhase) {
    using platform::gdi::Point;
    const platform::gdi::Rect window{10, 5, 30, 25};
    const Point ends[] = {{0, 0},   {40, 31}, {-7, 18}, {35, -3},
                          {12, 40}, {29, 6},  {20, 15}, {-50, 60}};
    for (const auto style :
         {platform::gdi::psSolid, platform::gdi::psDash, platform::gdi::psDashDotDot}) {
        for (const Point& from : ends) {
            for (const Point& to : ends) {
                ThinLineRasterizer everywhere(platform::gdi::dashPattern(style));
                ThinLineRasterizer clipped(platform::gdi::dashPattern(style), window);
                std::vector<platform::gdi::PixelRun> all, seen;
                // Two segments, so that a phase error in the skipped part shows in the second.
                everywhere.addSegment(from, to, all);
                everywhere.addSegment(to, {from.x + 3, from.y - 2}, all);
                clipped.addSegment(from, to, seen);
                clipped.addSegment(to, {from.x + 3, from.y - 2}, seen);
                EXPECT_EQ(pixelsOf(seen, window), pixelsOf(all, window))
                    << from.x << "," << from.y << " -> " << to.x << "," << to.y << " style "
                    << int(style);
                // Counted over an area wider than all the end points, the clipped runs must hold
                // no pixel outside the window.
                EXPECT_EQ(pixelsOf(seen, {-1000, -1000, 1000, 1000}).size(),
                          pixelsOf(seen, window).size());
            }
        }
    }
}

TEST(ThinLines, ALineFarBeyondTheWindowCostsOnlyItsVisiblePart) {
    std::vector<platform::gdi::PixelRun> runs;
    ThinLineRasterizer clipped(platform::gdi::dashPattern(platform::gdi::psDot), {0, 0, 48, 48});
    // The x distance is 2,000,000,000, close to the 32-bit limit of 2,147,483,647, so even
    // doubling it needs a wider type.
    clipped.addSegment({-1'000'000'000, -999'999'000}, {1'000'000'000, 1'000'000'000}, runs);
    std::size_t pixels = 0;
    for (const auto& run : runs) {
        pixels += static_cast<std::size_t>(run.width * run.height);
    }
    // x is the longer axis, so there is one pixel per column and at most 48 in a window 48 wide.
    EXPECT_LE(pixels, 48U);
}
