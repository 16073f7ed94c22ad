// Fitting a font to its recorded sample width (record 54): the search ends where the walk of
// one pixel at a time ends, on made-up width rules and on the platform's real faces measured
// as a 1200-dpi PDF page measures them.
#include "snapshot/FontFit.h"

#include "devices/SurfaceTextWidth.h"
#include "platform/gdi/RasterSurface.h"
#include "snapshot/RPDefine.h"
#include "snapshot/RPFPrint.h"
#include "tests/support/GuiApplication.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace {

using snapshot::FittedPixelHeight;
using snapshot::WalkedPixelHeight;

constexpr double kDpi = 1200;
// Two device pixels at 1200 dpi, as the engine allows for rounding.
constexpr double kTolerance = 2 / kDpi;

struct RuleCase {
    const char* name;
    int start;
    double sampleWidth;
    std::function<double(int)> widthAt;
    std::optional<int> expected;
};

double proportional(int pixels) {
    return std::lround(pixels * 34.7) / kDpi;
}

const RuleCase ruleCases[] = {
    {"fits at the start", 166, proportional(166), proportional, std::nullopt},
    {"wider than recorded is kept", 166, 10, proportional, std::nullopt},
    {"many pixels off", 166, proportional(150), proportional, 150},
    {"just below a height", 166, proportional(150) + 0.0001, proportional, 150},
    {"one pixel off", 166, proportional(165), proportional, 165},
    {"a tall font off by hundreds", 900, proportional(400), proportional, 400},
    {"never fits from a low start: back to the start", 500, -1, proportional, 500},
    {"never fits from a tall start: a thousand pixels off", 1500, -1, proportional, 500},
    {"a one-pixel font that cannot fit", 1, -1, proportional, 1},
    {"no recorded width", 166, std::numeric_limits<double>::quiet_NaN(), proportional,
     std::nullopt},
    // Bytes half the height wide, rounded down: every other step gains nothing.
    {"coarse widths: no gain from 9 to 8 pixels", 10, 4,
     [](int pixels) { return 70.0 * (pixels / 2) / 64; }, 10},
    {"coarse widths that fit after a gain", 10, 4.375,
     [](int pixels) { return 70.0 * (pixels / 2) / 64; }, 9},
    {"widths that grow as the font shrinks", 100, 1, [](int pixels) { return 200.0 / pixels; },
     100},
    {"one width for every height", 100, 1, [](int) { return 2.0; }, 100},
};

class FontFitRules : public testing::TestWithParam<RuleCase> {};

TEST_P(FontFitRules, EndsWhereTheWalkEnds) {
    const RuleCase& c = GetParam();
    EXPECT_EQ(WalkedPixelHeight(c.start, c.sampleWidth, c.widthAt), c.expected);
    EXPECT_EQ(FittedPixelHeight(c.start, c.sampleWidth, kTolerance, c.widthAt), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, FontFitRules, testing::ValuesIn(ruleCases),
                         [](const testing::TestParamInfo<RuleCase>& param) {
                             return "Case" + std::to_string(param.index);
                         });

// --- Real faces through the engine ---------------------------------------------------------

/// Measures as the PDF page does: the platform's fonts on a surface at 1200 dpi.
class PdfLikeDevice final : public preview::TRPBaseDevice {
public:
    int XDPI() const override { return static_cast<int>(kDpi); }
    int YDPI() const override { return static_cast<int>(kDpi); }
    int TextWidth(std::string_view text, const preview::TRPTextFont& font) const override {
        return preview::SurfaceTextWidth(surface_, text, font);
    }

private:
    mutable platform::gdi::RasterSurface surface_{1, 1, static_cast<int>(kDpi),
                                                  static_cast<int>(kDpi)};
};

class Engine : public snapshot::TFilePrinter {
public:
    explicit Engine(PdfLikeDevice& device) {
        SetDevice(&device);
        SetResolution(kDpi, kDpi);
    }
    /// The record's height and face, as record 54 leaves them before the fit.
    void setFont(const std::string& face, bool bold, bool italic, double points) {
        SetFontName(face);
        SetFontBold(bold);
        SetFontItalic(italic);
        SetFontHeightAsDevice(points / 72);
    }
    double sample() { return TextWidthPixels(snapshot::kFontSampleText) / XDPI() * 100 / Zoom(); }
    /// The fit as it has always been written: a device pixel at a time.
    void walkToSample(double sampleWidth) {
        const double height = Font().Height;
        double width = sample();
        for (int step = 0; step < snapshot::kMaxFitSteps && width > sampleWidth; ++step) {
            const double pixelsPerInch = YDPI() * Zoom() / 100;
            SetFontHeightAsDevice((Font().Height * pixelsPerInch - 1.1) / pixelsPerInch);
            const double narrower = sample();
            if (narrower >= width) {
                SetFontHeightAsDevice(height);
                return;
            }
            width = narrower;
        }
    }
};

struct FaceCase {
    const char* face;
    bool bold;
    bool italic;
    double points;
};

class FontFitFaces : public testing_support::GuiTest,
                     public testing::WithParamInterface<FaceCase> {};

TEST_P(FontFitFaces, FittedHeightsAreTheWalksOnEveryRecordedWidth) {
    const FaceCase& c = GetParam();
    PdfLikeDevice device;
    Engine fitted(device);
    Engine walked(device);
    fitted.setFont(c.face, c.bold, c.italic, c.points);
    const double natural = fitted.sample();
    // As wide as here, a little and much narrower, narrower than any height can be, wider.
    for (const double share : {1.0, 0.999, 0.97, 0.9, 0.75, 0.5, 0.2, 0.001, 1.2}) {
        SCOPED_TRACE(share);
        for (int again = 0; again < 2; ++again) { // the second fit comes from memory
            fitted.setFont(c.face, c.bold, c.italic, c.points);
            walked.setFont(c.face, c.bold, c.italic, c.points);
            fitted.FitFontToSample(natural * share);
            walked.walkToSample(natural * share);
            EXPECT_EQ(fitted.FontHeightPixels(), walked.FontHeightPixels());
            EXPECT_EQ(fitted.Font().Height, walked.Font().Height);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, FontFitFaces,
                         testing::Values(FaceCase{"Arial", false, false, 10},
                                         FaceCase{"Arial", true, false, 7},
                                         FaceCase{"Times New Roman", false, true, 12},
                                         FaceCase{"Times New Roman", true, false, 24},
                                         FaceCase{"Courier New", false, false, 9},
                                         FaceCase{"Tahoma", false, false, 8},
                                         FaceCase{"No Such Face", false, false, 10},
                                         FaceCase{"Arial", false, false, 0.5}));

} // namespace
