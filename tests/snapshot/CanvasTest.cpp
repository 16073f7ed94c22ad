/*
 * Checks the exact device-pixel calls a canvas report makes on its surface. The CanvasTest fixture
 * connects a TestCanvas to a RecordingSurface through a device with fixed text widths; start()
 * begins a run, sets the zoom and forgets the calls made so far. Tests then draw in inches and
 * compare the recorded calls, narrowed by drawingCalls to the prefixes they care about. Pen, brush
 * and font changes reach the surface only with a later drawing call, so many tests draw something
 * just to make them visible. Unless a test chooses otherwise, the resolution is 100 dpi and one
 * inch is 100 pixels at zoom 100.
 */
#include "platform/core/Errors.h"
#include "platform/core/Stream.h"
#include "platform/pictures/Bitmap.h"
#include "tests/snapshot/CanvasFixture.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/FailureText.h"

#include <gmock/gmock.h>

namespace {

using namespace snapshot;
using testing::ElementsAre;
using testing_support::CanvasTest;
using testing_support::failureOf;
using Calls = std::vector<std::string>;

// --- Conversion and shapes -------------------------------------------------------------------

struct ConversionCase {
    // In percent.
    double zoom;
    // In device pixels, added after the conversion.
    int originX, originY;
    // In inches, taken off after zooming.
    double unprintableLeft, unprintableTop;
    std::string expected;
};

class ConversionTest : public CanvasTest, public testing::WithParamInterface<ConversionCase> {};

// Runs one rectangle through the conversion with the settings of each case. Two of its
// coordinates, 1.005 and 3.015, fall on half pixels at 100 dpi, so the rounding shows as well.
TEST_P(ConversionTest, ConvertsInchesToDevicePixels) {
    const ConversionCase& c = GetParam();
    start(c.zoom);
    canvas.SetDeviceOrigin(c.originX, c.originY);
    canvas.SetUnprintable(c.unprintableLeft, c.unprintableTop, 0, 0);
    canvas.FillRect({{1, 1.005}, {2.5, 3.015}});
    EXPECT_THAT(drawingCalls({"fillRect"}), ElementsAre(c.expected));
}

// In the last case the edges take off 25 and 50 pixels: the top becomes 100.5 − 50 = 50.5 and
// rounds to 50, the bottom 301.5 − 50 = 251.5 and rounds to 252. At zoom 200 the same coordinates
// fall on whole pixels, 201 and 603.
INSTANTIATE_TEST_SUITE_P(Cases, ConversionTest,
                         testing::Values(
                             // 100.5 and 301.5 round to the even neighbours 100 and 302.
                             ConversionCase{100, 0, 0, 0, 0, "fillRect(100,100,250,302)"},
                             ConversionCase{50, 0, 0, 0, 0, "fillRect(50,50,125,151)"},
                             ConversionCase{200, 0, 0, 0, 0, "fillRect(200,201,500,603)"},
                             ConversionCase{100, 20, 20, 0, 0, "fillRect(120,120,270,322)"},
                             ConversionCase{100, 0, 0, 0.25, 0.5, "fillRect(75,50,225,252)"}));

struct FrameCase {
    int penWidth;
    TPenStyle style;
    TFrameMode mode;
    // The box alone, starting at the parenthesis; the test puts the name of each shape in front.
    std::string expected;
};

class FrameModeTest : public CanvasTest, public testing::WithParamInterface<FrameCase> {};

// Rectangle and Ellipse must place their outline alike, so one expected box is checked for both.
TEST_P(FrameModeTest, PlacesTheOutlineByTheFrameMode) {
    const FrameCase& c = GetParam();
    start();
    canvas.SetPenWidth(c.penWidth);
    canvas.SetPenStyle(c.style);
    canvas.SetFrameMode(c.mode);
    // Corners bottom-right first: they are ordered before drawing.
    canvas.Rectangle(2, 2, 1, 1);
    // Only the horizontal corners are swapped here, so each axis has to be ordered separately.
    canvas.Ellipse(2, 1, 1, 2);
    const std::string box = c.expected.substr(c.expected.find('('));
    EXPECT_THAT(drawingCalls({"rectangle", "ellipse"}),
                ElementsAre("rectangle" + box, "ellipse" + box));
}

// The shape runs from 1 to 2 inches, that is from pixel 100 to 200. A solid pen of width 3 starts
// at 101 when inset and at 99 when outset, where the far edge moves out to 206. The clear pen
// ignores the width of 3 and ends at 202.
INSTANTIATE_TEST_SUITE_P(Cases, FrameModeTest,
                         testing::Values(FrameCase{1, psSolid, fmInset, "(100,100,201,201)"},
                                         FrameCase{3, psSolid, fmInset, "(101,101,200,200)"},
                                         FrameCase{4, psSolid, fmInset, "(102,102,200,200)"},
                                         FrameCase{3, psSolid, fmNone, "(100,100,201,201)"},
                                         FrameCase{3, psInsideFrame, fmInset, "(100,100,201,201)"},
                                         FrameCase{3, psSolid, fmOutset, "(99,99,206,206)"},
                                         FrameCase{3, psClear, fmOutset, "(100,100,202,202)"}));

// Right and bottom get one extra pixel and the corners stay as given: 2 to 1 inch becomes 200 to
// 101, not 100 to 201. Callers who need ordered corners must order them themselves.
TEST_F(CanvasTest, ShadesBoxesOnePixelFurtherOutWithoutOrderingTheCorners) {
    start();
    canvas.ShadeBox(2, 2, 1, 1);
    canvas.ShadeBox(1, 1, 2, 2);
    EXPECT_THAT(drawingCalls({"rectangle"}),
                ElementsAre("rectangle(200,200,101,101)", "rectangle(100,100,201,201)"));
}

// At zoom 50 an inch is 50 pixels. Sizes go through the same conversion as positions: the corner
// of 0.5 × 0.25 inch becomes 25 × 12, since 12.5 rounds to the even 12.
TEST_F(CanvasTest, HandsEachShapeItsConvertedCoordinates) {
    start(50);
    canvas.Arc(1, 1, 3, 2, 3, 1, 1, 2);
    canvas.Chord(1, 1, 3, 2, 3, 1, 1, 2);
    canvas.Pie(1, 1, 3, 2, 3, 1, 1, 2);
    canvas.RoundRect(1, 1, 3, 2, 0.5, 0.25);
    const std::vector<TPagePoint> points = {{0, 0}, {2, 0}, {2, 4}};
    canvas.Polygon(points);
    canvas.Polyline(points);
    canvas.MoveTo(1, 1);
    canvas.LineTo(4, 1);
    canvas.FrameRect({{1, 1}, {2, 2}});
    canvas.DrawFocusRect({{1, 1}, {2, 2}});
    canvas.FloodFill(1, 2, 0x123456, fsBorder);
    EXPECT_THAT(drawingCalls({"arc", "chord", "pie", "roundRect", "poly", "moveTo", "lineTo",
                              "frame", "drawFocus", "flood"}),
                ElementsAre("arc(50,50,150,100,150,50,50,100)",
                            "chord(50,50,150,100,150,50,50,100)",
                            "pie(50,50,150,100,150,50,50,100)", "roundRect(50,50,150,100,25,12)",
                            "polygon([0,0 100,0 100,200])", "polyline([0,0 100,0 100,200])",
                            "moveTo(50,50)", "lineTo(200,50)", "frameRect(50,50,100,100)",
                            "drawFocusRect(50,50,100,100)", "floodFill(50,100,0x123456,Border)"));
}

// Five setters lead to one setPen and one setBrush, both sent when the first rectangle is drawn.
// System colour numbers have the top bit set, hence the casts to a signed type; they must be
// turned into real colours before they reach the surface.
TEST_F(CanvasTest, PutsPenAndBrushOnTheSurfaceWithSystemColoursResolved) {
    start();
    canvas.SetPenColor(static_cast<std::int32_t>(0x80000008u)); // window text
    canvas.SetPenWidth(2);
    canvas.SetBrushColor(static_cast<std::int32_t>(0x8000000Fu)); // button face
    canvas.SetBrushStyle(bsDiagCross);
    canvas.SetPenMode(pmXor);
    canvas.Rectangle(1, 1, 2, 2);
    canvas.Rectangle(1, 1, 2, 2); // nothing changed: no state calls again
    EXPECT_THAT(drawingCalls({"setPen", "setBrush"}),
                ElementsAre("setPen(psSolid,pmXor,2,0x000000)", "setBrush(bsDiagCross,0xC0C0C0)"));
}

// --- Run checks and the destination filter ---------------------------------------------------

TEST_F(CanvasTest, RefusesToDrawOutsideARun) {
    // The check comes before any work on the surface, so a refused call leaves no trace there.
    EXPECT_EQ(failureOf([&] { canvas.Rectangle(1, 1, 2, 2); }),
              "Invalid method call.  Vellumcrafter is not printing.");
    EXPECT_TRUE(surface.calls().empty());
}

// The abort takes effect at the next drawing call, which throws EAbort before touching the
// surface. The run is over afterwards, so the fixture's destructor does not call EndDoc.
TEST_F(CanvasTest, EndsAnAbortedRunSilentlyAtTheNextDrawing) {
    start();
    canvas.Abort();
    EXPECT_THROW(canvas.TextFromLeft("x", 1), platform::EAbort);
    EXPECT_FALSE(canvas.Printing());
    EXPECT_TRUE(surface.calls().empty());
}

// The test canvas is a preview, so everything under OnlyPrinter is left out. The pen width set
// meanwhile is kept and reaches the surface with the first visible rectangle. With width 5 that
// rectangle is inset by 2 pixels on the left and top, from 100 to 102.
TEST_F(CanvasTest, DrawsOnlyForTheDestinationsTheFilterHolds) {
    start();
    canvas.OnlyPrinter();
    canvas.Rectangle(1, 1, 2, 2);
    canvas.TextFromLeft("hidden", 1);
    canvas.SetPenWidth(5); // state still changes
    canvas.OnlyPreview();
    canvas.Rectangle(1, 1, 2, 2);
    EXPECT_THAT(drawingCalls({"rectangle", "extTextOut", "setPen"}),
                ElementsAre("setPen(psSolid,pmCopy,5,0x000000)", "rectangle(102,102,199,199)"));
}

// --- Fonts -----------------------------------------------------------------------------------

TEST_F(CanvasTest, RealisesTheFontWithTheCanvasRules) {
    start();
    canvas.SetFontName("Times New Roman");
    canvas.SetFontBold(true);
    canvas.SetFontItalic(true);
    // The surface takes angles in tenths of a degree, so 90 becomes 900.
    canvas.SetFontRotation(90);
    canvas.SetFontPitch(fpVariable);
    canvas.TextFromLeft("x", 1);
    canvas.SetFontName("Symbol"); // the face's own character set replaces the default one
    canvas.SetFontRotation(0);
    canvas.SetFontBold(false);
    canvas.SetFontItalic(false);
    canvas.SetFontPitch(fpFixed);
    canvas.TextFromLeft("x", 1);
    // 10 points at 100 dpi are 13.9 pixels, rounded to 14. The minus sign asks for a character
    // height, without the internal leading. Only drawing creates the font, so the setters between
    // the two texts add no calls.
    EXPECT_THAT(surface.callsStartingWith("createFont"),
                ElementsAre("createFont(\"Times New Roman\",-14,0,esc=900,w=700,italic,cs=0,"
                            "pitch=2)",
                            "createFont(\"Symbol\",-14,0,esc=0,w=400,cs=2,pitch=1)"));
}

struct HeightCase {
    int dpi;
    double zoom;
    bool superscript;
    // The height the report keeps, before any reduction for superscript.
    int storedPixels;
    // The part of the createFont call that holds the face and the requested height.
    std::string request;
};

// Builds its own surface and device in each case, because the resolution varies and the CanvasTest
// fixture settles it when it is constructed.
class FontHeightTest : public testing::TestWithParam<HeightCase> {};

TEST_P(FontHeightTest, StoresWholePixelsAndRequestsTheCharacterHeight) {
    const HeightCase& c = GetParam();
    testing_support::RecordingSurface surface({800, 1000}, c.dpi, c.dpi);
    testing_support::RecordingDevice device(surface, c.dpi);
    testing_support::TestCanvas canvas;
    canvas.SetDevice(&device);
    canvas.BeginDoc();
    // The zoom has to come before the height, which is rounded to whole pixels at the zoom then in
    // force.
    canvas.SetZoom(c.zoom);
    canvas.SetFontHeightAsDevice(10.0 / 72);
    canvas.SetFontSuperscript(c.superscript);
    EXPECT_EQ(canvas.FontHeightPixels(), c.storedPixels);
    // The font is created only when text is drawn.
    canvas.TextFromLeft("x", 1);
    ASSERT_EQ(surface.callsStartingWith("createFont").size(), 1U);
    EXPECT_THAT(surface.callsStartingWith("createFont")[0], testing::HasSubstr(c.request));
    // No fixture ends the run here, so the test does it.
    canvas.EndDoc();
}

// 10/72 inch at 96 dpi is 13.3 pixels, stored as 13; zoom 50 gives 6.7, stored as 7, and zoom 200
// gives 26.7, stored as 27. Superscript leaves the stored 13 alone and shrinks only the request:
// 13 / 1.667 = 7.8, so 8.
INSTANTIATE_TEST_SUITE_P(Cases, FontHeightTest,
                         testing::Values(HeightCase{96, 50, false, 7, "\"Arial\",-7,"},
                                         HeightCase{96, 100, false, 13, "\"Arial\",-13,"},
                                         HeightCase{96, 200, false, 27, "\"Arial\",-27,"},
                                         HeightCase{600, 100, false, 83, "\"Arial\",-83,"},
                                         HeightCase{96, 100, true, 13, "\"Arial\",-8,"}));

// Six texts alternate between two fonts, yet each font is created only once, because the cache
// finds it again.
TEST_F(CanvasTest, CreatesAFontOnceARunAndMovesTheLastUsedToTheFront) {
    start();
    for (int i = 0; i < 3; ++i) {
        canvas.SetFontBold(true);
        canvas.TextFromLeft("head", 1);
        canvas.SetFontBold(false);
        canvas.TextFromLeft("cell", 1);
    }
    EXPECT_EQ(surface.callsStartingWith("createFont").size(), 2U);
    EXPECT_EQ(canvas.FontCacheSize(), 2U);

    // A new run starts with an empty cache.
    canvas.EndDoc();
    EXPECT_EQ(canvas.FontCacheSize(), 0U);
    // start() also clears the recording, so the count below holds only the new run's fonts.
    start();
    canvas.TextFromLeft("cell", 1);
    EXPECT_EQ(surface.callsStartingWith("createFont").size(), 1U);
}

TEST_F(CanvasTest, RealisesTheFontAgainForAnotherZoomWithinARun) {
    // The preview keeps its run while the user zooms: a font made for one zoom must not draw
    // the text of another.
    start(100);
    canvas.TextFromLeft("cell", 1);
    canvas.SetZoom(200);
    canvas.TextFromLeft("cell", 1);
    // Going back to zoom 100 finds the first font in the cache, so three texts need only two
    // fonts: 13.9 pixels rounded to 14, and 27.8 rounded to 28.
    canvas.SetZoom(100);
    canvas.TextFromLeft("cell", 1);
    const std::vector<std::string> fonts = surface.callsStartingWith("createFont");
    ASSERT_EQ(fonts.size(), 2U);
    EXPECT_THAT(fonts[0], testing::HasSubstr("\"Arial\",-14,"));
    EXPECT_THAT(fonts[1], testing::HasSubstr("\"Arial\",-28,"));
}

TEST_F(CanvasTest, KeepsTheFontMetricsInInchesAtFullSize) {
    // Pixels turn into inches by dividing by the resolution, scale and zoom: 20 pixels at 100 dpi
    // and zoom 50 are 0.4 inch. Without the zoom in the division the metrics would shrink with the
    // view. A text is drawn before each reading, so that the font is realised first.
    start(50);
    canvas.SetFontHeightAsDevice(0.5); // 25 pixels at zoom 50: ascent 20, descent 5
    canvas.TextFromLeft("x", 1);
    EXPECT_DOUBLE_EQ(canvas.Font().Ascent, 20 * 10000.0 / (100 * 100 * 50));
    EXPECT_DOUBLE_EQ(canvas.Font().Descent, 5 * 10000.0 / (100 * 100 * 50));
    canvas.SetFontSubscript(true);
    canvas.TextFromLeft("x", 1);
    // 25 / 1.667 = 15 pixels: ascent 12, descent 3, halved.
    EXPECT_DOUBLE_EQ(canvas.Font().Ascent, 12 * 10000.0 / (100 * 100 * 50) / 2);
}

// --- Text ------------------------------------------------------------------------------------

struct AnchorCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    std::string name;
    std::function<void(TCanvasReport&)> setUp;
    // The vertical half of the expected setTextAlign call.
    std::string alignment;
    // The expected vertical text position in device pixels.
    int y;
};

class TextAnchorTest : public CanvasTest, public testing::WithParamInterface<AnchorCase> {};

TEST_P(TextAnchorTest, PlacesTheTextByItsVerticalReference) {
    const AnchorCase& c = GetParam();
    start();
    // The surface starts centred, so the canvas has to set left alignment itself and cannot rely
    // on what it finds. This setup call is then cleared from the recording.
    surface.setTextAlign(
        {platform::gdi::HorizontalAlign::Center, platform::gdi::VerticalAlign::Baseline, false});
    surface.clear();
    canvas.SetLineMetrics(0.2, 0.05, 0.3);
    canvas.SetLineY(1);
    c.setUp(canvas);
    canvas.TextFromLeft("Ab", 1.5);
    EXPECT_THAT(drawingCalls({"setTextAlign", "extTextOut"}),
                ElementsAre("setTextAlign(Left," + c.alignment + ")",
                            "extTextOut(150," + std::to_string(c.y) + ",\"Ab\")"));
}

// With the line at 1 inch, an ascent of 0.2 and a descent of 0.05, the top is at 0.8 inch, pixel
// 80, and the bottom at 1.05. Baseline and bottom texts are drawn one pixel lower than converted,
// hence 101 and 106; top texts are not. Superscript hangs between the top at 0.8 and the bottom
// less the line height, 1.05 − 0.3 = 0.75.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextAnchorTest,
    testing::Values(
        AnchorCase{"baseline", [](TCanvasReport&) {}, "Baseline", 101},
        AnchorCase{"top", [](TCanvasReport& r) { r.SetFontAlign(faTop); }, "Top", 80},
        AnchorCase{"bottom", [](TCanvasReport& r) { r.SetFontAlign(faBottom); }, "Bottom", 106},
        // The midpoint of 0.8 and 0.75 is 77.5 pixels, rounded to the even 78.
        AnchorCase{"superscript", [](TCanvasReport& r) { r.SetFontSuperscript(true); }, "Top", 78},
        AnchorCase{"subscript", [](TCanvasReport& r) { r.SetFontSubscript(true); }, "Bottom", 106}),
    [](const testing::TestParamInfo<AnchorCase>& p) { return p.param.name; });

TEST_F(CanvasTest, AdvancesTheCurrentXByTheAlignment) {
    start();
    canvas.SetLineY(1);
    // The default font is 14 pixels high at 100 dpi: each byte is 7 pixels wide.
    canvas.TextFromLeft("Total", 1);
    EXPECT_DOUBLE_EQ(canvas.CurrentX(), 1.35);
    canvas.TextCentered("Total", 3);
    EXPECT_DOUBLE_EQ(canvas.CurrentX(), 3.175);
    canvas.TextToRight("Total", 5);
    EXPECT_DOUBLE_EQ(canvas.CurrentX(), 5);
    EXPECT_THAT(drawingCalls({"setTextAlign", "extTextOut"}),
                ElementsAre("setTextAlign(Left,Baseline)", "extTextOut(100,101,\"Total\")",
                            "setTextAlign(Center,Baseline)", "extTextOut(300,101,\"Total\")",
                            "setTextAlign(Right,Baseline)", "extTextOut(500,101,\"Total\")"));
}

TEST_F(CanvasTest, AdvancesByTheFontTheTextWasDrawnInWhateverComesBeforeTheXIsRead) {
    start();
    canvas.SetLineY(1);
    // "Total" is 5 bytes of 7 pixels, of 8 in bold; each text is measured in its own font.
    canvas.TextFromLeft("Total", 1);
    // The font changes before the position is read. The advance must still count 7 pixels a byte;
    // in bold it would be 1.4.
    canvas.SetFontBold(true);
    EXPECT_DOUBLE_EQ(canvas.CurrentX(), 1.35);
    canvas.TextCentered("Total", 3);
    canvas.SetFontBold(false);
    // The centred text was drawn in bold, 40 pixels wide, so its right end is at 3 + 0.2 although
    // bold is off again.
    EXPECT_DOUBLE_EQ(canvas.CurrentX(), 3.2);
    // A position set after the text replaces its advance.
    canvas.TextFromLeft("Total", 1);
    canvas.SetCurrentX(4);
    EXPECT_DOUBLE_EQ(canvas.CurrentX(), 4);
    canvas.TextFromLeft("Total", 1);
    canvas.GotoXY(6, 2);
    EXPECT_DOUBLE_EQ(canvas.CurrentX(), 6);
}

// The byte E9 goes in as a single-byte character and comes out as UTF-8. Text colour, background
// mode and font are set for the drawing and put back afterwards, so whoever uses the surface next
// finds it unchanged.
TEST_F(CanvasTest, DrawsTextsAsUtf8InTheFontColourAndRestoresTheSurface) {
    start();
    canvas.SetFontColor(0x0000FF);
    canvas.TextFromLeft("Caf\xE9", 1);
    const Calls calls = surface.take();
    EXPECT_THAT(calls, testing::Contains("extTextOut(100,1,\"Café\")"));
    EXPECT_THAT(calls, testing::Contains("setTextColor(0x0000FF)"));
    EXPECT_THAT(calls, testing::Contains("setBkMode(Transparent)"));
    EXPECT_EQ(calls.back(), "setBkMode(Opaque)"); // the recording surface's own mode
    EXPECT_EQ(surface.textColor(), platform::gdi::clBlack);
    EXPECT_EQ(surface.font(), nullptr);
}

TEST_F(CanvasTest, DrawsFontCodeRunsFromLeftAndLeavesTheirFontInForce) {
    start();
    canvas.SetLineY(1);
    std::vector<std::string> told;
    // The handler gets the whole text once, without its codes, not once for each run.
    canvas.OnTextOutput = [&](std::string_view text) {
        told.emplace_back(text);
    };
    canvas.TextFromLeft("Net \x01"
                        "B1\x04"
                        "Sum",
                        1);
    // Codes in drawn text stay in force after it, unlike those in text that is only measured.
    EXPECT_TRUE(canvas.Font().Bold);
    // "Net " is 4 × 7 pixels; the bold run starts there, its bytes 8 pixels wide.
    EXPECT_THAT(drawingCalls({"extTextOut", "createFont"}),
                ElementsAre("createFont(\"Arial\",-14,0,esc=0,w=400,cs=0,pitch=0)",
                            "extTextOut(100,101,\"Net \")",
                            "createFont(\"Arial\",-14,0,esc=0,w=700,cs=0,pitch=0)",
                            "extTextOut(128,101,\"Sum\")"));
    EXPECT_DOUBLE_EQ(canvas.CurrentX(), 1.52);
    EXPECT_THAT(told, ElementsAre("Net Sum"));
}

// The width of all runs is needed before the first can be placed. Centred on 300 the text starts
// at 300 − 22.5 = 277.5, and its bold part 21 pixels later at 298.5. Right-aligned it starts at
// 300 − 45 = 255.
TEST_F(CanvasTest, PlacesCodedTextsCentredAndRightByTheirWholeWidth) {
    start();
    // 3 × 7 + 3 × 8 = 45 pixels in all; 277.5 and 298.5 round to the even neighbours.
    canvas.TextCentered("abc\x01"
                        "B1\x04"
                        "def",
                        3);
    // The first text left bold on. Without this the plain "abc" would be measured and drawn in
    // bold.
    canvas.SetFontBold(false);
    canvas.TextToRight("abc\x01"
                       "B1\x04"
                       "def",
                       3);
    EXPECT_THAT(drawingCalls({"extTextOut"}),
                ElementsAre("extTextOut(278,1,\"abc\")", "extTextOut(298,1,\"def\")",
                            "extTextOut(255,1,\"abc\")", "extTextOut(276,1,\"def\")"));
}

// The words keep their natural width and only the gap grows: 1 − 0.28 = 0.72 inch, from pixel 114
// to 186. Ten spaces of 7 pixels reach 184; one more space, right-aligned at 186, covers the rest.
// The last word is right-aligned at 200, so it ends exactly on the margin.
TEST_F(CanvasTest, SpreadsJustifiedWordsOverTheWidth) {
    start();
    canvas.SetLineY(1);
    // T = 0.35, S = 0.07: the gap is 0.72 inch and holds 10 whole spaces.
    canvas.TextJustified("ab cd", 1, 1);
    EXPECT_THAT(drawingCalls({"setTextAlign", "extTextOut"}),
                ElementsAre("setTextAlign(Left,Baseline)", "extTextOut(100,101,\"ab\")",
                            "extTextOut(114,101,\"          \")", "setTextAlign(Right,Baseline)",
                            "extTextOut(186,101,\" \")", "extTextOut(200,101,\"cd\")"));
    EXPECT_NEAR(canvas.CurrentX(), 2, 1e-9);
}

// Each gap of 39.5 pixels holds five whole spaces of 7 and one right-aligned at its end. The first
// gap runs from 107 to 146.5, rounded to 146, and "b" then ends at 153.5, rounded to 154.
// Positions are added up in inches and rounded only when drawn, so the errors do not build up and
// "c" ends at 200.
TEST_F(CanvasTest, LetterSpacesAJustifiedTextWithoutInteriorSpaces) {
    start();
    // "a b c": T = 0.35, two gaps of (1 - 0.35) / 2 + 0.07 = 0.395 inch.
    canvas.TextJustified("abc", 1, 1);
    EXPECT_THAT(drawingCalls({"extTextOut"}),
                ElementsAre("extTextOut(100,1,\"a\")", "extTextOut(107,1,\"     \")",
                            "extTextOut(146,1,\" \")", "extTextOut(154,1,\"b\")",
                            "extTextOut(154,1,\"     \")", "extTextOut(193,1,\" \")",
                            "extTextOut(200,1,\"c\")"));
}

// Text in a rectangle is drawn at the given point, without the extra pixel that other baseline
// text gets. The clear brush removes only the opaque fill; the clipping stays.
TEST_F(CanvasTest, ClipsTextRectAndFillsItUnlessTheBrushIsClear) {
    start();
    canvas.TextRect({{1, 1}, {2, 1.5}}, 1.1, 1.4, "cell");
    canvas.SetBrushStyle(bsClear);
    canvas.TextRect({{1, 1}, {2, 1.5}}, 1.1, 1.4, "cell");
    EXPECT_THAT(drawingCalls({"setTextAlign", "extTextOut"}),
                ElementsAre("setTextAlign(Left,Baseline)",
                            "extTextOut(110,140,\"cell\",clipped,opaque,[100,100,200,150])",
                            "setTextAlign(Left,Baseline)",
                            "extTextOut(110,140,\"cell\",clipped,[100,100,200,150])"));
}

// --- Pictures --------------------------------------------------------------------------------

TEST_F(CanvasTest, StretchesBitmapsWithHalftoneAndTheAndMode) {
    const TGraphicRef bitmap(gkBitmap, testing_support::bmpFileBytes(2, 3, 0xFF0000));
    start(50);
    // The factors multiply the bitmap's own pixels: 2 × 2.5 = 5 wide and 3 × 2 = 6 high. Only the
    // position at 50,50 follows the zoom.
    canvas.BitmapAtScale(bitmap, 1, 1, 2.5, 2); // factors do not follow the zoom
    // The next bitmap is combined with what is already on the surface by AND instead of being
    // copied over it. Its rectangle is given in inches and does follow the zoom. The stretch mode
    // is put back after each bitmap.
    canvas.SetBitmapAndMode(true);
    canvas.BitmapInRect(bitmap, 1, 1, 3, 2);
    EXPECT_THAT(drawingCalls({"stretchBlt", "setStretchMode"}),
                ElementsAre("setStretchMode(Halftone)",
                            "stretchBlt(50,50,55,56,image(2x3),[0,0,2,3],0x00CC0020)",
                            "setStretchMode(ColorOnColor)", "setStretchMode(Halftone)",
                            "stretchBlt(50,50,150,100,image(2x3),[0,0,2,3],0x008800C6)",
                            "setStretchMode(ColorOnColor)"));
}

TEST_F(CanvasTest, RefusesPicturesOtherThanBitmapsWhereABitmapIsNeeded) {
    const TGraphicRef icon(gkIcon, {0, 0, 1, 0});
    start();
    // A graphic of another kind raises an error and is not silently left out.
    EXPECT_EQ(failureOf([&] { canvas.BitmapInRect(icon, 1, 1, 2, 2); }), "Invalid class typecast");
}

TEST_F(CanvasTest, CopiesBitmapsWithTheBrushAndPaintsThePatternBrush) {
    const TGraphicRef bitmap(gkBitmap, testing_support::bmpFileBytes(4, 4, 0x00FF00));
    start();
    // The source rectangle is in inches like the target: 0.04 inch at 100 dpi is 4 pixels, the
    // whole bitmap.
    canvas.BrushCopy({{1, 1}, {2, 2}}, bitmap, {{0, 0}, {0.04, 0.04}}, 0x00FF00);
    // The bitmap becomes the brush's pattern and reaches the surface with the next fill.
    canvas.SetBrushBitmap(bitmap);
    canvas.FillRect({{1, 1}, {2, 2}});
    EXPECT_THAT(drawingCalls({"brushCopy", "setBrush", "fillRect"}),
                ElementsAre("brushCopy(100,100,200,200,image(4x4),[0,0,4,4],0x00FF00)",
                            "setBrush(bsSolid,0xFFFFFF,image(4x4))", "fillRect(100,100,200,200)"));
}

TEST_F(CanvasTest, DrawsDecodedImagesOnlyWithAHandler) {
    start();
    // Without a handler nobody can decode the bytes, so the call does nothing at all, not even a
    // state change.
    canvas.DecodedImageInRect(std::vector<std::uint8_t>{1, 2, 3}, "PNG", 1, 1, 2, 2);
    EXPECT_TRUE(surface.calls().empty());

    std::string seen;
    // The handler gets the encoded bytes as a stream, along with the type name, and must fill the
    // bitmap it is handed. The canvas then stretches that bitmap over the rectangle whatever its
    // own size, here 5 × 5 pixels to 100 × 100.
    canvas.OnDecodeImage = [&](TCanvasReport&, platform::TStream& stream, std::string_view type,
                               platform::TBitmap& bitmap) {
        seen = std::string(type) + ":" + std::to_string(stream.size());
        bitmap.setImage(platform::gdi::Image32(5, 5));
    };
    canvas.DecodedImageInRect(std::vector<std::uint8_t>{1, 2, 3}, "PNG", 1, 1, 2, 2);
    EXPECT_EQ(seen, "PNG:3");
    EXPECT_THAT(drawingCalls({"stretchBlt"}),
                ElementsAre("stretchBlt(100,100,200,200,image(5x5),[0,0,5,5],0x00CC0020)"));
}

} // namespace
