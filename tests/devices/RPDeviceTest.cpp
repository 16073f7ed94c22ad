/*
 * Pins down the base print device, which stores settings and sizes a page but has no canvas, no
 * lists and no job, and the lookup of standard papers by code. The base gives a neutral answer to
 * each question asked here, and its page sizes are paper inches turned into pixels at 96 dpi.
 */
#include "devices/RPDevice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using preview::StandardPaperSize;
using preview::TRPBaseDevice;
using preview::TRPPaperInches;
using preview::TRPPaperLimits;

TEST(RPBaseDeviceTest, AnswersNeutrallyBeforeAnythingIsSet) {
    TRPBaseDevice device;
    EXPECT_EQ(device.Canvas(), nullptr);
    EXPECT_EQ(device.XDPI(), 96);
    EXPECT_EQ(device.YDPI(), 96);
    EXPECT_EQ(device.UnprintableMargins(), preview::TRPMargins{});
    EXPECT_TRUE(device.Bins().empty());
    EXPECT_TRUE(device.Papers().empty());
    EXPECT_TRUE(device.Fonts().empty());
    EXPECT_TRUE(device.Printers().empty());
    EXPECT_EQ(device.GetOrientation(), 1);
    EXPECT_EQ(device.MaxCopies(), 1);
    EXPECT_EQ(device.GetCopies(), 1);
    EXPECT_EQ(device.GetDuplex(), 0);
    EXPECT_FALSE(device.GetCollate());
    // Letter paper at 96 dpi: 8.5 x 96 = 816 and 11 x 96 = 1056.
    EXPECT_EQ(device.PageWidth(), 816);
    EXPECT_EQ(device.PageHeight(), 1056);
    EXPECT_EQ(device.TextWidth("Some text", {}), 0);
    // The device lists no bins or papers, yet it reports these codes as available instead of
    // refusing them.
    EXPECT_TRUE(device.IsBinAvailable(7));
    EXPECT_TRUE(device.IsPaperAvailable(9));
    EXPECT_TRUE(device.OrientationSupported());
    EXPECT_TRUE(device.DuplexSupported());
    EXPECT_TRUE(device.CollateSupported());
    EXPECT_FALSE(device.Printing());
    EXPECT_FALSE(device.Aborted());

    // Filled with recognisable values first, to show that the base leaves the caller's limits as
    // they are.
    TRPPaperLimits limits{1, 2, 3, 4};
    device.GetCustomPaperLimits(limits);
    EXPECT_EQ(limits, (TRPPaperLimits{1, 2, 3, 4}));
}

TEST(RPBaseDeviceTest, StoresSettingsAndRunsNoJob) {
    TRPBaseDevice device;
    device.SetOrientation(0);
    device.SetCopies(3);
    device.SetDuplex(2);
    device.SetCollate(true);
    device.SetTitle("Claims");
    EXPECT_TRUE(device.SelectBinByName("Tray 2", false));
    EXPECT_TRUE(device.SelectPaperByName("A4", true));
    EXPECT_EQ(device.GetOrientation(), 0);
    EXPECT_EQ(device.GetCopies(), 3);
    EXPECT_EQ(device.GetDuplex(), 2);
    EXPECT_TRUE(device.GetCollate());
    EXPECT_EQ(device.Title(), "Claims");
    EXPECT_EQ(device.BinName(), "Tray 2");
    EXPECT_EQ(device.PaperName(), "A4");

    // These calls return without failing although no job ever opens; the printer device throws
    // when they come outside a job.
    device.BeginDoc();
    device.NewPage();
    device.NextSheet(true);
    device.EndDoc();
    EXPECT_FALSE(device.Printing());
}

TEST(RPBaseDeviceTest, SetPaperSizeSizesThePageInDevicePixels) {
    struct Case {
        int code;
        int width; // tenths of a millimetre
        int length;
        int expectedWidth;
        int expectedHeight;
    };
    // Worked through for A4: 210 mm / 25.4 = 8.2677 in, times 96 = 793.7, rounded to 794; 297 mm
    // gives 1122.5, rounded to 1123. The row with 2100 x 2970 reaches the same pixels from tenths
    // of a millimetre.
    const Case cases[] = {
        {1, 0, 0, 816, 1056},       // letter
        {5, 0, 0, 816, 1344},       // legal
        {9, 0, 0, 794, 1123},       // A4, 8.2677 x 11.6929 in
        {8, 0, 0, 1123, 1587},      // A3
        {11, 0, 0, 559, 794},       // A5
        {20, 0, 0, 396, 912},       // envelope #10, 4.125 x 9.5 in
        {14, 0, 0, 816, 1248},      // folio, the code Qt does not map
        {-1, 0, 0, 0, 0},           // no paper
        {256, 0, 0, 0, 0},          // user-defined without its size
        {0, 0, 0, 816, 1056},       // unknown codes are letter
        {42, 0, 0, 816, 1056},      // beyond the standard codes
        {9, 2100, 2970, 794, 1123}, // dimensions win over the code
        {1, 1000, 0, 816, 1056},    // a dimension alone does not
    };
    for (const Case& c : cases) {
        TRPBaseDevice device;
        // True in every case, even for no paper or an unknown code, so the result does not tell a
        // caller whether the code was known.
        EXPECT_TRUE(device.SetPaperSize(c.code, c.width, c.length));
        EXPECT_EQ(device.PageWidth(), c.expectedWidth) << "code " << c.code;
        EXPECT_EQ(device.PageHeight(), c.expectedHeight) << "code " << c.code;
    }
}

TEST(StandardPaperSizeTest, KnowsEveryStandardCodeInInches) {
    struct Case {
        int code;
        TRPPaperInches inches;
    };
    const Case cases[] = {
        {1, {8.5, 11}},
        {5, {8.5, 14}},
        {9, {210 / 25.4, 297 / 25.4}},
        {8, {297 / 25.4, 420 / 25.4}},
        {11, {148 / 25.4, 210 / 25.4}},
        {20, {4.125, 9.5}},
    };
    for (const Case& c : cases) {
        const auto size = StandardPaperSize(c.code);
        ASSERT_TRUE(size.has_value()) << c.code;
        EXPECT_NEAR(size->width, c.inches.width, 1e-9) << c.code;
        EXPECT_NEAR(size->height, c.inches.height, 1e-9) << c.code;
    }
    // No code from 1 to 41 may be missing, and the 3 inch floor catches an entry left at zero.
    for (int code = 1; code <= 41; ++code) {
        const auto size = StandardPaperSize(code);
        ASSERT_TRUE(size.has_value()) << code;
        EXPECT_GT(size->width, 3) << code;
        EXPECT_GT(size->height, 3) << code;
    }
    EXPECT_EQ(StandardPaperSize(0), std::nullopt);
    EXPECT_EQ(StandardPaperSize(42), std::nullopt);
    // User-defined paper is known but has no size of its own, hence zeros. Codes 0 and 42 give no
    // answer at all, and `SetPaperSize` turns those into letter.
    EXPECT_EQ(StandardPaperSize(256), (TRPPaperInches{0, 0}));
}

} // namespace
