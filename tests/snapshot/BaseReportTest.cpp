/*
 * Checks what the report base class works out and keeps by itself, before anything reaches a
 * drawing surface: pixel conversion, font state, codes embedded in text, the state of a run, the
 * destination filter, variables and graphic slots. ProbeReport stands in for a real report; its
 * Rectangle asks BeginDrawing for permission and records the answer instead of drawing. Conversion
 * and font tests set their state directly and need no run, while drawing needs BeginDoc first. The
 * resolution comes from the device only when a run starts, so tests that measure text attach a
 * MeasuringDevice and then begin the run.
 */
#include "platform/core/Errors.h"
#include "snapshot/FontCodes.h"
#include "snapshot/RPBase.h"
#include "tests/snapshot/MeasuringDevice.h"
#include "tests/support/FailureText.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using snapshot::TBaseReport;
using snapshot::TDeviceRect;
using snapshot::TFontCode;
using snapshot::TFontCodeRun;

/// A report that draws nothing but notes which drawing calls would have been carried out.
class ProbeReport : public TBaseReport {
public:
    // The destination decides which of OnlyPreview and OnlyPrinter lets drawing through; a probe
    // counts as a printer unless told otherwise.
    explicit ProbeReport(snapshot::TDestination kind = snapshot::rdPrinter)
        : kind_(kind) {}
    snapshot::TDestination DestinationKind() const override { return kind_; }
    // BeginDrawing runs before push_back, so a call it rejects by throwing leaves no entry. A call
    // that is merely filtered out returns false and is recorded as such.
    void Rectangle(double, double, double, double) override {
        carriedOut.push_back(BeginDrawing());
    }
    // Passes on to setPageSkipped, so that a test can have drawing refused although the
    // destination filter would allow it.
    void SkipPage(bool on) { setPageSkipped(on); }

    // One entry for each Rectangle call that got past the run checks, in call order: true where a
    // real report would have drawn.
    std::vector<bool> carriedOut;

private:
    snapshot::TDestination kind_;
};

using testing_support::failureOf;

// Pins the order of the conversion: ((inches + shift) × scale × zoom − unprintable edge) × dpi,
// rounded to the nearest pixel with halves going to the even one, then the device origin added.
// With zoom 50 and an edge of 0.25, one inch at 100 dpi gives (0.5 − 0.25) × 100 = 25; taking the
// edge off before zooming would give 37.5.
TEST(BaseReportConversionTest, ConvertsInchesToDevicePixels) {
    struct Case {
        double zoom;
        double dpi;
        double scale;
        double originShift;
        double unprintable;
        int deviceOrigin;
        double inches;
        int expected;
    };
    const Case cases[] = {
        {100, 300, 100, 0, 0, 0, 1.0, 300},
        {100, 96, 100, 0, 0, 0, 8.5, 816},
        {50, 96, 100, 0, 0, 0, 1.0, 48},
        {200, 96, 100, 0, 0, 0, 1.0, 192},
        {100, 100, 50, 0, 0, 0, 2.0, 100},    // scale in percent
        {100, 100, 100, 0.5, 0, 0, 1.0, 150}, // shift added before scaling
        {100, 100, 200, 0.5, 0, 0, 1.0, 300},
        {100, 100, 100, 0, 0.25, 0, 1.0, 75}, // unprintable edge taken off at 100 %
        {50, 100, 100, 0, 0.25, 0, 1.0, 25},  // ... after zooming
        {100, 100, 100, 0, 0, 12, 1.0, 112},  // device origin added after rounding
        {100, 2, 100, 0, 0, 0, 1.25, 2},      // 2.5 rounds to the even 2
        {100, 2, 100, 0, 0, 0, 1.75, 4},      // 3.5 to the even 4
        {100, 2, 100, 0, 0, 0, -1.25, -2},    // -2.5 to -2
        {100, 2, 100, 0, 0, 0, 1.3, 3},       // 2.6 to the nearest
        {50, 10, 100, 0, 0, 0, 0.5, 2},       // 0.25 in × 10 = 2.5
    };
    for (const Case& c : cases) {
        // A fresh report for each case, so that no setting of an earlier row carries over.
        ProbeReport report;
        report.SetZoom(c.zoom);
        report.SetResolution(c.dpi, c.dpi);
        report.SetScaleX(c.scale);
        report.SetScaleY(c.scale);
        report.SetOrigin(c.originShift, c.originShift);
        report.SetUnprintable(c.unprintable, c.unprintable, 0, 0);
        report.SetDeviceOrigin(c.deviceOrigin, c.deviceOrigin);
        // Both axes get the same settings, so one expected value serves X and Y; the next test
        // tells the axes apart.
        EXPECT_EQ(report.InchesToDeviceX(c.inches), c.expected) << c.inches << " @" << c.dpi;
        EXPECT_EQ(report.InchesToDeviceY(c.inches), c.expected) << c.inches << " @" << c.dpi;
    }
}

// Each setting differs between the axes, so a value taken from the wrong one changes the result.
// Only the X scale is set; Y stays at 100 percent, the factor 1 in its sum.
TEST(BaseReportConversionTest, KeepsXAndYApart) {
    ProbeReport report;
    report.SetResolution(100, 200);
    report.SetScaleX(50);
    report.SetOrigin(1, 2);
    report.SetUnprintable(0.5, 0.25, 0, 0);
    report.SetDeviceOrigin(3, 4);
    EXPECT_EQ(report.InchesToDeviceX(1), 53);  // ((1 + 1) × 0.5 − 0.5) × 100 + 3
    EXPECT_EQ(report.InchesToDeviceY(1), 554); // ((1 + 2) × 1 − 0.25) × 200 + 4
}

// Each value is exactly one inch in its unit, so all four must come to 100 pixels at 100 dpi.
TEST(BaseReportConversionTest, DividesReportUnitsByTheirFactorFirst) {
    struct Case {
        snapshot::TUnits units;
        double value;
    };
    const Case cases[] = {{snapshot::unInch, 1},
                          {snapshot::unMM, 25.4},
                          {snapshot::unCM, 2.54},
                          {snapshot::unPoint, 72}};
    for (const Case& c : cases) {
        ProbeReport report;
        report.SetResolution(100, 100);
        report.SetUnits(c.units);
        EXPECT_EQ(report.UnitsToDeviceX(c.value), 100) << int(c.units);
        EXPECT_EQ(report.UnitsToDeviceY(c.value), 100) << int(c.units);
    }
    ProbeReport user;
    user.SetResolution(100, 100);
    // Setting a factor directly also switches the units to unUser. With 4 units to the inch, 2
    // units are half an inch, or 50 pixels.
    user.SetUnitsFactor(4);
    EXPECT_EQ(user.Units(), snapshot::unUser);
    EXPECT_EQ(user.UnitsToDeviceX(2), 50);
    user.SetUnitsFactor(0); // not positive: ignored
    EXPECT_EQ(user.UnitsFactor(), 4);
}

// Pins the corners for a box from (10,20) to (110,220). Inset moves the left and top edges inwards
// by half the pen width in whole pixels: 1 for width 3, 2 for width 4. The right and bottom edges
// end one pixel past the box for width 1 and on it for widths 3 and 4. Outset with width 3 moves
// the first corner out by 1 and the last by 6. A pen of style psInsideFrame gives the same box as
// fmNone, even in inset mode.
TEST(FrameAdjustedBoxTest, PlacesTheOutlineAsTheFrameModeAsks) {
    struct Case {
        int width;
        snapshot::TPenStyle style;
        snapshot::TFrameMode mode;
        TDeviceRect expected;
    };
    const TDeviceRect box{10, 20, 110, 220};
    const Case cases[] = {
        {1, snapshot::psSolid, snapshot::fmInset, {10, 20, 111, 221}},
        {3, snapshot::psSolid, snapshot::fmInset, {11, 21, 110, 220}},
        {4, snapshot::psSolid, snapshot::fmInset, {12, 22, 110, 220}},
        {3, snapshot::psSolid, snapshot::fmNone, {10, 20, 111, 221}},
        {3, snapshot::psSolid, snapshot::fmOutset, {9, 19, 116, 226}},
        {3, snapshot::psInsideFrame, snapshot::fmInset, {10, 20, 111, 221}},
        {3, snapshot::psClear, snapshot::fmOutset, {10, 20, 112, 222}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(snapshot::FrameAdjustedBox(box, c.width, c.style, c.mode), c.expected)
            << "width " << c.width << " style " << int(c.style) << " mode " << int(c.mode);
    }
}

TEST(BaseReportFontTest, StartsWithTheEngineDefaults) {
    ProbeReport report;
    const snapshot::TFontRecord& font = report.Font();
    EXPECT_EQ(font.Name, "Arial");
    EXPECT_EQ(font.Size, 10);
    // The height is kept in inches, the point size over 72. The exact comparison works because the
    // expected value is the same quotient.
    EXPECT_EQ(font.Height, 10.0 / 72);
    EXPECT_EQ(font.Color, 0);
    EXPECT_EQ(font.CharSet, 1);
    EXPECT_EQ(font.Pitch, snapshot::fpDefault);
    EXPECT_FALSE(font.Bold || font.Italic || font.Underline || font.StrikeOut || font.Superscript ||
                 font.Subscript);
    EXPECT_EQ(font.Rotation, 0);
    EXPECT_EQ(font.Align, snapshot::faBaseline);
}

TEST(BaseReportFontTest, StoresADeviceHeightInWholePixels) {
    ProbeReport report;
    report.SetResolution(96, 96);
    report.SetZoom(50);
    // 10/72 inch at 96 dpi and zoom 50 is 6.67 pixels, stored as 7. The height is then worked back
    // from those 7 pixels, so the font ends up at 10.5 points and not the 10 asked for. The zoom
    // must therefore be set before this call.
    report.SetFontHeightAsDevice(10.0 / 72);
    EXPECT_EQ(report.FontHeightPixels(), 7);
    EXPECT_DOUBLE_EQ(report.Font().Height, 7 * 100 / (96.0 * 50));
    EXPECT_DOUBLE_EQ(report.Font().Size, 7 * 100 / (96.0 * 50) * 72);

    report.SetFontSize(12); // kept exactly
    EXPECT_DOUBLE_EQ(report.Font().Height, 12.0 / 72);
    // 12 points are 1/6 inch, which at 96 dpi and zoom 50 is exactly 8 pixels.
    EXPECT_EQ(report.FontHeightPixels(), 8);
}

// Turning either style on turns the other off, so the later call wins.
TEST(BaseReportFontTest, KeepsSuperscriptAndSubscriptExclusive) {
    ProbeReport report;
    report.SetFontSuperscript(true);
    report.SetFontSubscript(true);
    EXPECT_FALSE(report.Font().Superscript);
    EXPECT_TRUE(report.Font().Subscript);
    report.SetFontSuperscript(true);
    EXPECT_TRUE(report.Font().Superscript);
    EXPECT_FALSE(report.Font().Subscript);
    report.SetFontSubscript(false); // turning one off leaves the other
    EXPECT_TRUE(report.Font().Superscript);
}

// The remainder keeps the sign of the angle, as C++ integer division does: -370 gives -10, not
// 350. Code that reads the rotation must be ready for negative angles.
TEST(BaseReportFontTest, KeepsTheSignedRemainderOfTheRotation) {
    const std::pair<int, int> cases[] = {{90, 90}, {370, 10}, {-370, -10}, {720, 0}, {-90, -90}};
    for (const auto& [degrees, expected] : cases) {
        ProbeReport report;
        report.SetFontRotation(degrees);
        EXPECT_EQ(report.Font().Rotation, expected) << degrees;
    }
}

// The flag is cleared before each change, so every setter has to raise it by itself. Each value
// differs from the default; setting a value the font already has is not covered here.
TEST(BaseReportFontTest, MarksEveryChangeAndCutsLongNames) {
    ProbeReport report;
    const std::vector<std::function<void()>> changes = {
        [&] { report.SetFontName("Times New Roman"); },
        [&] { report.SetFontColor(0xFF); },
        [&] { report.SetFontBold(true); },
        [&] { report.SetFontSize(14); },
        [&] { report.SetFontRotation(45); },
        [&] { report.SetFontAlign(snapshot::faTop); },
        [&] { report.SetFontCharset(2); },
        [&] { report.SetFontSubscript(true); },
    };
    for (const auto& change : changes) {
        report.ClearFontChanged();
        change();
        EXPECT_TRUE(report.FontChangedFlag());
    }
    report.SetFontName(std::string(70, 'F'));
    EXPECT_EQ(report.Font().Name, std::string(60, 'F'));
}

// Byte 1 opens a group of codes, byte 2 separates the codes in it and byte 4 closes it. In each
// code the first character is the letter and the rest its argument. Groups that follow each other
// directly are merged into one run, and a byte 3 inside a group is dropped. Codes with no text
// after them still make a run, with empty text.
TEST(FontCodesTest, SplitsTextIntoRuns) {
    struct Case {
        std::string text;
        std::vector<TFontCodeRun> runs;
    };
    // The literals are split after each escape where a hex digit follows: "\x01B1" in one piece
    // would be read as a single, longer escape.
    const Case cases[] = {
        {"plain", {{{}, "plain"}}},
        {"\x01"
         "B1\x04"
         "bold",
         {{{{'B', "1"}}, "bold"}}},
        {"a\x01"
         "B1\x02I0\x04"
         "b\x01U1\x04\x01Z12\x04"
         "c",
         {{{}, "a"}, {{{'B', "1"}, {'I', "0"}}, "b"}, {{{'U', "1"}, {'Z', "12"}}, "c"}}},
        {"\x01N Ar\x03ial\x04x", {{{{'N', " Arial"}}, "x"}}},
        {"\x01R\x04", {{{{'R', ""}}, ""}}},
        {"\x01"
         "B1",
         {{{{'B', "1"}}, ""}}}, // an open group runs to the end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(snapshot::SplitFontCodeRuns(c.text), c.runs) << c.text;
        EXPECT_EQ(snapshot::HasFontCodes(c.text), c.text.find('\x01') != std::string::npos);
    }
}

TEST(FontCodesTest, AppliesEachLetter) {
    ProbeReport report;
    // K turns on strikeout and P superscript. J and Q are in the list to show that they leave the
    // checked attributes alone.
    const std::vector<TFontCode> codes = {{'B', "1"},  {'I', "1"},   {'U', "1"}, {'K', "1"},
                                          {'P', "1"},  {'C', "255"}, {'H', "F"}, {'N', "Courier"},
                                          {'Z', "14"}, {'J', "x"},   {'Q', "?"}};
    report.ApplyFontCodes(codes);
    const snapshot::TFontRecord& font = report.Font();
    EXPECT_TRUE(font.Bold && font.Italic && font.Underline && font.StrikeOut && font.Superscript);
    EXPECT_EQ(font.Color, 255);
    EXPECT_EQ(font.Pitch, snapshot::fpFixed);
    EXPECT_EQ(font.Name, "Courier");
    EXPECT_DOUBLE_EQ(font.Size, 14);

    // S turns subscript on, which by the exclusive rule also ends the superscript set by P above.
    report.ApplyFontCodes(
        std::vector<TFontCode>{{'B', "yes"}, {'S', "1"}, {'C', "red"}, {'H', "X"}});
    EXPECT_FALSE(report.Font().Bold); // only "1" turns a style on
    EXPECT_TRUE(report.Font().Subscript);
    EXPECT_FALSE(report.Font().Superscript);
    EXPECT_EQ(report.Font().Color, 255);               // not a number: kept
    EXPECT_EQ(report.Font().Pitch, snapshot::fpFixed); // unknown pitch letter: kept

    // The small r resets styles, rotation and colour but keeps the face and size, here Courier at
    // 14 points.
    report.SetFontRotation(90);
    report.ApplyFontCodes(std::vector<TFontCode>{{'r', ""}});
    EXPECT_EQ(report.Font().Name, "Courier");
    EXPECT_DOUBLE_EQ(report.Font().Size, 14);
    EXPECT_FALSE(report.Font().Italic);
    EXPECT_EQ(report.Font().Rotation, 0);
    EXPECT_EQ(report.Font().Color, 0);

    // The capital R resets the face and size too, to Arial at 12 points, which is not the 10
    // points a new report starts with.
    report.ApplyFontCodes(std::vector<TFontCode>{{'R', ""}});
    EXPECT_EQ(report.Font().Name, "Arial");
    EXPECT_DOUBLE_EQ(report.Font().Size, 12);
}

TEST(BaseReportTextWidthTest, MeasuresRunByRunAndKeepsTheFont) {
    testing_support::MeasuringDevice device(100);
    ProbeReport report;
    report.SetDevice(&device);
    // The run must start before measuring, since only then does the report take over the device's
    // 100 dpi. At the initial 300 dpi, 14.4 points would be 60 pixels instead of 20.
    report.BeginDoc();
    report.SetFontSize(14.4); // 20 pixels: 10 a byte, 11 in bold
    EXPECT_EQ(report.TextWidthPixels("abc"), 30);
    EXPECT_DOUBLE_EQ(report.TextWidth("abc"), 0.3);
    EXPECT_EQ(report.TextWidthPixels("ab\x01"
                                     "B1\x04"
                                     "cd"),
              20 + 22);
    // The bold code changed the font only while measuring; a width query must not leave its codes
    // in force as drawing does.
    EXPECT_FALSE(report.Font().Bold);
    // A tab inside coded text moves on to the next half inch (50 pixels).
    EXPECT_EQ(report.TextWidthPixels("\x01"
                                     "B0\x04"
                                     "ab\tc"),
              50 + 10);
    // Doubling the X scale doubles the reported width of the same text, from 0.3 to 0.6 inch.
    report.SetScaleX(200);
    EXPECT_DOUBLE_EQ(report.TextWidth("abc"), 0.6);
}

// Drawing needs a run, and neither a second BeginDoc nor a change of device is allowed during one.
// Abort only marks the run: the next drawing call throws EAbort and ends it. Both refused
// Rectangle calls threw inside BeginDrawing, so only the one in between is recorded.
TEST(BaseReportRunTest, ChecksTheRunBeforeDrawing) {
    ProbeReport report;
    EXPECT_EQ(failureOf([&] { report.Rectangle(0, 0, 1, 1); }),
              "Invalid method call.  Vellumcrafter is not printing.");
    report.BeginDoc();
    EXPECT_EQ(failureOf([&] { report.BeginDoc(); }),
              "Invalid method call.  Vellumcrafter already printing.");
    EXPECT_EQ(failureOf([&] { report.SetDevice(nullptr); }),
              "Invalid method call.  Vellumcrafter already printing.");
    report.Rectangle(0, 0, 1, 1);
    report.Abort();
    EXPECT_THROW(report.Rectangle(0, 0, 1, 1), platform::EAbort);
    EXPECT_FALSE(report.Printing());
    EXPECT_EQ(report.carriedOut, std::vector<bool>{true});
}

TEST(BaseReportRunTest, TakesTheResolutionFromTheDeviceWhenARunStarts) {
    testing_support::MeasuringDevice device(600);
    ProbeReport report;
    EXPECT_EQ(report.XDPI(), 300);
    report.SetDevice(&device);
    report.BeginDoc();
    EXPECT_EQ(report.XDPI(), 600);
    EXPECT_EQ(report.YDPI(), 600);
    // Starting a run marks the font as changed, although no font setter was called.
    EXPECT_TRUE(report.FontChangedFlag());
}

// OnlyPreview, OnlyPrinter and AnyDestination replace each other, and the last one called holds.
// On a printer the five calls give: no filter, drawn; preview only, not drawn; any, drawn; printer
// only, drawn; page skipped, not drawn. Pen and font changes made while drawing is filtered out
// still take effect, so later visible drawing uses them.
TEST(BaseReportRunTest, FiltersDrawingByDestinationButNotState) {
    ProbeReport printer(snapshot::rdPrinter);
    printer.BeginDoc();
    printer.Rectangle(0, 0, 1, 1);
    printer.OnlyPreview();
    printer.Rectangle(0, 0, 1, 1);
    printer.SetPenColor(0xFF);
    printer.SetFontBold(true);
    printer.AnyDestination();
    printer.Rectangle(0, 0, 1, 1);
    printer.OnlyPrinter();
    printer.Rectangle(0, 0, 1, 1);
    printer.SkipPage(true);
    printer.Rectangle(0, 0, 1, 1);
    EXPECT_EQ(printer.carriedOut, (std::vector<bool>{true, false, true, true, false}));
    EXPECT_EQ(printer.Pen().Color, 0xFF);
    EXPECT_TRUE(printer.Font().Bold);

    ProbeReport preview(snapshot::rdPreview);
    preview.BeginDoc();
    preview.OnlyPrinter();
    preview.Rectangle(0, 0, 1, 1);
    preview.OnlyPreview();
    preview.Rectangle(0, 0, 1, 1);
    EXPECT_EQ(preview.carriedOut, (std::vector<bool>{false, true}));
}

// Values are cut to 128 bytes without an error, and an unknown name reads as empty. The reference
// carries the variable's name between marker bytes, not its value.
TEST(BaseReportVariableTest, KeepsValuesCutAndGivesTheirToken) {
    ProbeReport report;
    report.SetVariable("Total", std::string(200, 'x'));
    EXPECT_EQ(report.GetVariable("Total"), std::string(128, 'x'));
    EXPECT_EQ(report.GetVariable("Unknown"), "");
    EXPECT_EQ(report.VariableReference("Total"), "\xFD$RPCV\xFCTotal\xFB");
}

// Slots count from 1 and 10 is still valid. Each method names itself in its message, and
// registering needs no run.
TEST(BaseReportGraphicTest, RefusesSlotsOutsideOneToTen) {
    ProbeReport report;
    EXPECT_EQ(failureOf([&] { report.RegisterGraphic(0); }),
              "RegisterGraphic: Index must be between 1 and 10");
    EXPECT_EQ(failureOf([&] { report.ReuseGraphic(11); }),
              "ReuseGraphic: Index must be between 1 and 10");
    EXPECT_EQ(failureOf([&] { report.UnregisterGraphic(-1); }),
              "UnregisterGraphic: Index must be between 1 and 10");
    EXPECT_EQ(failureOf([&] { report.RegisterGraphic(10); }), "no failure");
}

} // namespace
