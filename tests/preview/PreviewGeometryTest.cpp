/*
 * Checks the arithmetic that turns a zoom request, a scroll box and a page size into a final zoom
 * percentage and a bitmap size. ResolveZoom either clamps a request or calls one of two fit
 * functions, and the stepping functions feed their results back through it. The fit tests start
 * from one Letter page in a small box and change a setting at a time, with expected values written
 * out as the formula, so a failing case shows which term is off.
 */
#include "preview/PreviewGeometry.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace preview;

// Both marks lie above the 200 limit, so seeing one proves that the fit function was asked and
// that its result is passed on unclamped.
constexpr double kFitWidthMark = 1000;
constexpr double kFitPageMark = 2000;

TEST(PreviewZoom, RequestedValuesSelectFitsOrAreClamped) {
    struct Case {
        double requested;
        double expected;
    };
    // From 0 up the request is clamped to 10 through 200. Below 0 it selects a fit: whole page
    // down to -1.8, page width from -1.9 on, so -1.9 already counts as -2.
    const Case cases[] = {
        {5, 10},
        {10, 10},
        {0, 10},
        {72.3, 72.3},
        {200, 200},
        {250, 200},
        {-1, kFitPageMark},
        {-1.8, kFitPageMark},
        {-0.0001, kFitPageMark},
        {-1.9, kFitWidthMark},
        {-2, kFitWidthMark},
        {-100, kFitWidthMark},
    };
    for (const Case& c : cases) {
        const double zoom = ResolveZoom(
            c.requested, [] { return kFitWidthMark; }, [] { return kFitPageMark; });
        EXPECT_DOUBLE_EQ(zoom, c.expected) << "requested " << c.requested;
    }
}

TEST(PreviewZoom, FitsAreAskedForOnlyWhenRequested) {
    // Throws when called, which exposes a fit computed without need, and shows that an error from
    // the needed one reaches the caller.
    const auto fails = []() -> double {
        throw std::logic_error("not previewing");
    };
    EXPECT_DOUBLE_EQ(ResolveZoom(50, fails, fails), 50);
    EXPECT_THROW(ResolveZoom(
                     -1, [] { return 1.0; }, fails),
                 std::logic_error);
    EXPECT_THROW(ResolveZoom(-2, fails, [] { return 1.0; }), std::logic_error);
}

TEST(PreviewZoom, StepsThenClamp) {
    const auto clamp = [](double v) {
        // Empty callbacks will do here because none of the stepped values is negative, so no fit
        // is requested.
        return ResolveZoom(v, nullptr, nullptr);
    };
    EXPECT_DOUBLE_EQ(clamp(IncreasedZoom(195, 10)), 200);
    EXPECT_DOUBLE_EQ(clamp(IncreasedZoom(100, 10)), 110);
    EXPECT_DOUBLE_EQ(clamp(*DecreasedZoom(15, 10)), 10);
    EXPECT_DOUBLE_EQ(clamp(*DecreasedZoom(100, 25)), 75);
    // Steps to zero or below yield no value. Passing 7 - 10 = -3 on to ResolveZoom would be taken
    // as a request to fit the width.
    EXPECT_FALSE(DecreasedZoom(10, 10));
    EXPECT_FALSE(DecreasedZoom(7, 10));
}

TEST(PreviewRulers, BandsByRulerType) {
    struct Case {
        TRulerType ruler;
        int left;
        int top;
    };
    const Case cases[] = {{rtNone, 0, 0},     {rtHorizCm, 0, 20}, {rtVertCm, 20, 0},
                          {rtBothCm, 20, 20}, {rtHorizIn, 0, 20}, {rtVertIn, 20, 0},
                          {rtBothIn, 20, 20}};
    for (const Case& c : cases) {
        EXPECT_EQ(LeftBand(c.ruler), c.left) << c.ruler;
        EXPECT_EQ(TopBand(c.ruler), c.top) << c.ruler;
    }
}

/// The previewer's own settings on a US Letter page at 96 dpi.
TFitParams letterIn630x315() {
    TFitParams p;
    // Outer width and height of the box, 4 px of border in either direction, and a 16 px vertical
    // scroll bar.
    p.box = {630, 315, 4, 4, 16};
    p.pagePixelsX = 816;
    p.pagePixelsY = 1056;
    return p;
}

TEST(PreviewFit, WorkedExampleOfTheWindowsMinimumSize) {
    const TFitParams p = letterIn630x315();
    // 626 / 816 would make the page 810 px high, more than 311: the vertical bar is allowed for.
    EXPECT_DOUBLE_EQ(FitWidthZoom(p), (630.0 - 4 - 16) / 816 * 100);
    EXPECT_NEAR(FitWidthZoom(p), 74.7549, 1e-4);
    // 816 px at this zoom come to 610, exactly the 630 - 4 - 16 left beside the bar.
    EXPECT_EQ(RoundEven(816 * FitWidthZoom(p) / 100), 610);
    // Height decides here, 311 / 1056 being less than 626 / 816, and no scroll bar is deducted.
    EXPECT_DOUBLE_EQ(FitPageZoom(p), (315.0 - 4) / 1056 * 100);
    EXPECT_NEAR(FitPageZoom(p), 29.4507, 1e-4);
}

TEST(PreviewFit, PageNarrowerThanTheBox) {
    TFitParams p = letterIn630x315();
    p.box = {1200, 2000, 4, 4, 16};
    // Fits vertically at (1200 - 4) / 816: no scroll bar to allow for, and more than 100 %.
    EXPECT_DOUBLE_EQ(FitWidthZoom(p), 1196.0 / 816 * 100);
    EXPECT_GT(FitWidthZoom(p), 100);
    // At 1196 / 816 the page would be about 1548 px high, more than the 996 now available, so the
    // bar's 16 px come off: 1196 - 16 = 1180.
    p.box.outerHeight = 1000;
    EXPECT_DOUBLE_EQ(FitWidthZoom(p), 1180.0 / 816 * 100);
}

TEST(PreviewFit, ShadowRulersAndMargins) {
    struct Case {
        const char* name;
        int shadow;
        TRulerType ruler;
        double margin;
        TMarginMethod method;
        double width;
        double page;
    };
    // SW 630, SH 315, BW = BH = 4, VB 16, PX 816, PY 1056; every case needs the scroll bar.
    const Case cases[] = {
        {"shadow", 5, rtNone, 0, mmFixed, (625.0 - 4 - 16) / 816, 306.0 / 1056},
        {"both rulers", 0, rtBothIn, 0, mmFixed, (610.0 - 4 - 16) / 816, 291.0 / 1056},
        // m = round(816 * 5 / 100) = round(40.8) = 41
        {"fixed margin", 0, rtNone, 5, mmFixed, (630.0 - (4 + 82 + 16)) / 816, (311.0 - 82) / 1056},
        {"scaled margin", 0, rtNone, 5, mmScaled, (630.0 - 4 - 16) / (816 * 1.1),
         (311.0) / (1056 + 816 * 0.1)},
    };
    // Shadow, bands and a fixed margin are taken from the box in pixels, the margin twice (2 x 41
    // = 82). A scaled margin enlarges the page instead, and its vertical share also comes from the
    // page width: 1056 + 816 x 0.1.
    for (const Case& c : cases) {
        TFitParams p = letterIn630x315();
        p.shadowDepth = c.shadow;
        p.ruler = c.ruler;
        p.marginPercent = c.margin;
        p.marginMethod = c.method;
        EXPECT_DOUBLE_EQ(FitWidthZoom(p), c.width * 100) << c.name;
        EXPECT_DOUBLE_EQ(FitPageZoom(p), c.page * 100) << c.name;
    }
}

TEST(PreviewFit, WholePageTakesTheNarrowerDirection) {
    TFitParams p = letterIn630x315();
    p.box = {400, 2000, 4, 4, 16};
    // Width gives 396 / 816 = 0.485 and height 1996 / 1056 = 1.89, so the smaller one wins.
    EXPECT_DOUBLE_EQ(FitPageZoom(p), 396.0 / 816 * 100);
}

TEST(PreviewLayout, MarginAndBitmapSize) {
    // A fixed margin ignores the zoom: 40.8 rounds to 41 although the zoom is 50. The scaled one
    // halves it before rounding, 40.8 x 0.5 = 20.4.
    EXPECT_EQ(MarginPixels(mmFixed, 816, 5, 50), 41);
    EXPECT_EQ(MarginPixels(mmScaled, 816, 5, 50), 20); // 20.4
    EXPECT_EQ(MarginPixels(mmScaled, 800, 5, 50), 20); // exactly 20
    EXPECT_EQ(MarginPixels(mmFixed, 816, 0, 200), 0);

    EXPECT_EQ(PageBitmapSize(8.5, 11, 96, 96, 100, 0, rtNone), (TBitmapSize{816, 1056}));
    // Shadow and band are added unscaled after the page: 816 + 5 + 20 = 841 and 1056 + 5 + 20 =
    // 1081.
    EXPECT_EQ(PageBitmapSize(8.5, 11, 96, 96, 100, 5, rtBothCm), (TBitmapSize{841, 1081}));
    EXPECT_EQ(PageBitmapSize(8.5, 11, 96, 96, 74.75490196078431, 0, rtNone),
              (TBitmapSize{610, 789}));
    // Halves go to the even neighbour: 25 x 0.5 = 12.5 -> 12, 27 x 0.5 = 13.5 -> 14.
    EXPECT_EQ(PageBitmapSize(25, 27, 1, 1, 50, 0, rtVertIn), (TBitmapSize{32, 14}));
}

} // namespace
