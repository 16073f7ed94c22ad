// Font matching and the height rules of font requests.
#include "platform/gdi/QtFont.h"
#include "platform/gdi/RasterSurface.h"
#include "platform/gdi/WindowsFonts.h"
#include "tests/platform/gdi/SurfaceTestSupport.h"
#include "tests/support/TempDir.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using namespace platform::gdi;

// The sign of the height matters to callers: a negative one asks for a character height, a
// positive one for a cell height.
LogFont face(const std::string& name, int height) {
    LogFont lf;
    lf.faceName = name;
    lf.height = height;
    return lf;
}

// One font request and the family it must resolve to; needsWineFonts marks the rows that hold only
// where Wine's fonts are installed, and these are skipped elsewhere.
struct MatchCase {
    const char* requested;
    const char* found;
    bool needsWineFonts;
};

class FontMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(FontMatching, FindsTheMetricCompatibleFace) {
    const MatchCase& c = GetParam();
    if (c.needsWineFonts && !std::filesystem::exists("/usr/share/wine/fonts")) {
        GTEST_SKIP() << "the windows' own faces are not installed";
    }
    RasterSurface s(10, 10);
    EXPECT_EQ(s.createFont(face(c.requested, -16))->actualFamily(), c.found);
}

INSTANTIATE_TEST_SUITE_P(Faces, FontMatching,
                         ::testing::Values(MatchCase{"Arial", "Liberation Sans", false},
                                           MatchCase{"Times New Roman", "Liberation Serif", false},
                                           MatchCase{"Courier New", "Liberation Mono", false},
                                           MatchCase{"MS Sans Serif", "MS Sans Serif", true},
                                           MatchCase{"Tahoma", "Tahoma", true}));

// Equal extents at a small and a large height show that text laid out for Arial takes the same
// room when Liberation Sans is drawn instead.
TEST(Fonts, ArialAdvancesEqualLiberationSans) {
    RasterSurface s(10, 10);
    const std::string text = "Quarterly claims summary 0123456789";
    for (int height : {-13, -600}) {
        s.selectFont(s.createFont(face("Arial", height)));
        const Size arial = s.textExtent(text);
        s.selectFont(s.createFont(face("Liberation Sans", height)));
        EXPECT_EQ(arial, s.textExtent(text)) << height;
    }
}

TEST(Fonts, NegativeHeightIsCharacterHeightPositiveIsCellHeight) {
    RasterSurface s(10, 10);
    for (int h : {10, 13, 40, 600}) {
        s.selectFont(s.createFont(face("Arial", -h)));
        const TextMetrics character = s.textMetrics();
        // A request of -13 must give exactly 13 once the internal leading is taken off the cell
        // height. The positive request further down sets the whole cell, where one pixel of
        // difference is allowed.
        EXPECT_EQ(character.height - character.internalLeading, h);
        EXPECT_EQ(character.height, character.ascent + character.descent);
        EXPECT_GT(character.internalLeading, 0) << "Arial's cell is taller than its em";

        s.selectFont(s.createFont(face("Arial", h)));
        EXPECT_NEAR(s.textMetrics().height, h, 1) << "cell height " << h;
    }
}

TEST(Fonts, StyleAndWidthRequestsAreHonoured) {
    RasterSurface s(10, 10);
    LogFont lf = face("Arial", -20);
    s.selectFont(s.createFont(lf));
    const TextMetrics normal = s.textMetrics();
    const int normalWidth = s.textExtent("abcdef").cx;

    lf.weight = 700;
    s.selectFont(s.createFont(lf));
    EXPECT_EQ(s.textMetrics().weight, 700);
    EXPECT_GT(s.textExtent("abcdef").cx, normalWidth);

    // The weight goes back to 400 so that the width is the only change from the normal font. The
    // width asked for is twice the measured average, met to within 2 pixels.
    lf.weight = 400;
    lf.width = normal.aveCharWidth * 2;
    s.selectFont(s.createFont(lf));
    EXPECT_NEAR(s.textMetrics().aveCharWidth, normal.aveCharWidth * 2, 2);
}

TEST(Fonts, FixedPitchFacesReportIt) {
    RasterSurface s(10, 10);
    s.selectFont(s.createFont(face("Courier New", -20)));
    EXPECT_TRUE(s.textMetrics().fixedPitch);
    // Narrow and wide letters must take equal room, which checks the reported flag against the
    // real advances.
    EXPECT_EQ(s.textExtent("iiii").cx, s.textExtent("WWWW").cx);
}

TEST(Fonts, SymbolFacesHaveTheSymbolCharacterSet) {
    if (!std::filesystem::exists("/usr/share/wine/fonts/symbol.ttf")) {
        GTEST_SKIP() << "no symbol face installed";
    }
    RasterSurface s(10, 10);
    // In the Windows font interface 2 is the symbol character set and 0 the ANSI one.
    EXPECT_EQ(s.faceCharSets("Symbol"), std::vector<std::uint8_t>{2});
    EXPECT_EQ(s.faceCharSets("Arial"), std::vector<std::uint8_t>{0});
}

// Carries a font request but no face of its own, as a font unknown to the raster surface would.
class ForeignFont final : public Font {
public:
    explicit ForeignFont(const LogFont& lf)
        : Font(lf) {}
    std::string actualFamily() const override { return "?"; }
};

TEST(Fonts, AFontFromAnotherKindOfSurfaceIsRealisedFromItsRequest) {
    RasterSurface s(10, 10);
    const FontPtr f = std::make_shared<ForeignFont>(face("Arial", -40));
    s.selectFont(f);
    // The surface hands back the very object selected, while its metrics follow the request
    // inside: -40 gives 40 once the leading is taken off.
    EXPECT_EQ(s.font(), f);
    EXPECT_EQ(s.textMetrics().height - s.textMetrics().internalLeading, 40);
}

} // namespace

namespace {

// Dark pixels of `text` drawn in `weight` of `faceName` on a white surface.
int inkOf(const std::string& faceName, int weight, const std::string& text) {
    RasterSurface s(400, 80);
    LogFont lf = face(faceName, -48);
    lf.weight = weight;
    s.selectFont(s.createFont(lf));
    s.textOut({4, 4}, text);
    int ink = 0;
    for (int y = 0; y < s.image().height(); ++y) {
        for (int x = 0; x < s.image().width(); ++x) {
            // Only pixels darker than mid grey count, so light smoothing at the edges of the
            // strokes is left out.
            ink += qGray(s.image().pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    return ink;
}

// fonts-wine's Tahoma Bold carries regular strokes; the surfaces' own registration of the
// windows' faces must leave it out so that bold Tahoma is really drawn heavier.
TEST(FontWeights, BoldTahomaIsDrawnHeavierThanRegular) {
    if (!std::filesystem::exists("/usr/share/wine/fonts/tahomabd.ttf")) {
        GTEST_SKIP() << "the windows' own faces are not installed";
    }
    const int regular = inkOf("Tahoma", 400, "HIlnoe Claims");
    const int bold = inkOf("Tahoma", 700, "HIlnoe Claims");
    // Bold must exceed regular by more than a fifth: 1000 dark pixels call for over 1200. The
    // margin keeps a slight difference from passing as bold.
    EXPECT_GT(bold, regular * 6 / 5) << "regular " << regular << ", bold " << bold;
}

// The font files to put in a folder and how many of them registration must accept. The list must
// not be empty, because its first file also serves as the probe.
struct BoldPairCase {
    const char* name;
    std::vector<std::string> files;
    int registered;
};

class BoldFaceRegistration : public ::testing::TestWithParam<BoldPairCase> {};

// The font database numbers the faces it is given in turn, so the numbers given to a probe face
// before and after a folder's registration count the faces the folder added.
TEST_P(BoldFaceRegistration, LeavesOutOnlyABoldFaceWithRegularStrokes) {
    const BoldPairCase& c = GetParam();
    testing_support::TempDir folder;
    for (const std::string& file : c.files) {
        if (!std::filesystem::exists(file)) {
            GTEST_SKIP() << file << " is not installed";
        }
        // Copying just these files makes the folder hold exactly this case, so no other installed
        // face can affect the count.
        std::filesystem::copy_file(file, folder / std::filesystem::path(file).filename());
    }
    const QString probe = QString::fromStdString(c.files.front());
    const int before = QFontDatabase::addApplicationFont(probe);
    // Qt returns -1 for a font it cannot load, which would spoil the subtraction below.
    ASSERT_GE(before, 0);
    platform::registerWindowsFonts(QString::fromStdString(folder.path().string()));
    const int after = QFontDatabase::addApplicationFont(probe);
    // If the probe first gets 5 and two faces then take 6 and 7, the probe gets 8 next, and 8 - 5
    // - 1 = 2.
    EXPECT_EQ(after - before - 1, c.registered);
}

constexpr const char* kLiberation = "/usr/share/fonts/truetype/liberation2/";
constexpr const char* kWine = "/usr/share/wine/fonts/";

// A bold face is dropped for its strokes only when its regular partner is there to compare: the
// lone bold file still counts 1, while the Tahoma pair counts 1 instead of 2. The row names become
// part of the test names.
INSTANTIATE_TEST_SUITE_P(
    Faces, BoldFaceRegistration,
    ::testing::Values(
        BoldPairCase{"HeavierBold",
                     {std::string(kLiberation) + "LiberationSans-Regular.ttf",
                      std::string(kLiberation) + "LiberationSans-Bold.ttf"},
                     2},
        BoldPairCase{"HeavierBoldItalic",
                     {std::string(kLiberation) + "LiberationSerif-Italic.ttf",
                      std::string(kLiberation) + "LiberationSerif-BoldItalic.ttf"},
                     2},
        BoldPairCase{
            "BoldWithoutItsRegular", {std::string(kLiberation) + "LiberationSans-Bold.ttf"}, 1},
        BoldPairCase{"BoldWithRegularStrokes",
                     {std::string(kWine) + "tahoma.ttf", std::string(kWine) + "tahomabd.ttf"},
                     1}),
    [](const ::testing::TestParamInfo<BoldPairCase>& tested) { return tested.param.name; });

} // namespace
