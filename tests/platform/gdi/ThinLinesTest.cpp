#include "platform/gdi/ThinLines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace platform::gdi;

/// The pixels of the runs on one row as text: '#' on, 'o' a gap, '.' untouched.
std::string row(const std::vector<PixelRun>& runs, int y, int width) {
    std::string out(std::size_t(width), '.');
    for (const PixelRun& r : runs)
        for (int yy = r.y; yy < r.y + r.height; ++yy)
            for (int x = r.x; x < r.x + r.width; ++x)
                if (yy == y && x >= 0 && x < width)
                    out[std::size_t(x)] = r.on ? '#' : 'o';
    return out;
}

TEST(ThinLines, HorizontalAndVerticalSegmentsBecomeOneRun) {
    std::vector<PixelRun> runs;
    ThinLineRasterizer lines;
    lines.addSegment({2, 3}, {9, 3}, runs);
    lines.addSegment({5, 10}, {5, 4}, runs);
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
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(runs[std::size_t(i)], (PixelRun{i, i, 1, 1, true}));
}

TEST(ThinLines, StylePatternCarriesOnAcrossSegments) {
    std::vector<PixelRun> runs;
    ThinLineRasterizer lines(dashPattern(psDashDot));
    lines.addSegment({0, 0}, {14, 0}, runs);
    lines.addSegment({14, 0}, {30, 0}, runs);
    EXPECT_EQ(row(runs, 0, 31), "#########oooooo###oooooo######.");
}

TEST(ThinLines, PatternsOfTheStyledPens) {
    EXPECT_EQ(std::vector<int>(dashPattern(psDash).begin(), dashPattern(psDash).end()),
              (std::vector<int>{18, 6}));
    EXPECT_EQ(std::vector<int>(dashPattern(psDashDotDot).begin(), dashPattern(psDashDotDot).end()),
              (std::vector<int>{9, 3, 3, 3, 3, 3}));
    EXPECT_TRUE(dashPattern(psSolid).empty());
    EXPECT_TRUE(dashPattern(psInsideFrame).empty());
}

} // namespace
