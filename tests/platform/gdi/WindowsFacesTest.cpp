// The windows' own faces are registered a family at a time, when a text first asks for it: every
// text must come out as it does with all of them registered at start, the first text of a
// family included.
#include "platform/gdi/FontConfiguration.h"
#include "platform/gdi/RasterSurface.h"
#include "platform/gdi/WindowsFonts.h"
#include "tests/support/GuiApplication.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace platform::gdi;

struct TextCase {
    const char* face;
    int weight;
    bool italic;
    int height;
    // The folder's families the font database knows once this text has been drawn: those of
    // this case and of the cases before it.
    std::vector<std::string> registeredAfter;
};

// In order: the substituted families first, for no Windows face to be registered by them.
const std::vector<TextCase> kTexts = {
    {"Arial", 400, false, -13, {}},
    {"Arial", 700, true, -24, {}},
    {"Times New Roman", 400, false, -16, {}},
    {"Courier New", 400, false, -13, {}},
    {"No Such Face Anywhere", 400, false, -13, {}},
    {"", 400, false, -13, {}},
    {"MS Sans Serif", 400, false, -11, {"MS Sans Serif"}},
    {"ms sans serif", 700, false, 16, {"MS Sans Serif"}},
    {"Tahoma", 700, false, -16, {"MS Sans Serif", "Tahoma"}},
    {"Tahoma", 400, true, -11, {"MS Sans Serif", "Tahoma"}},
    {"Courier", 400, false, -13, {"MS Sans Serif", "Tahoma", "Courier"}},
};

// The families fonts-wine's faces give themselves that these texts could reach.
const std::vector<std::string> kFolderFamilies = {
    "MS Sans Serif", "Tahoma", "Courier", "Symbol", "Marlett", "Small Fonts", "System"};

std::vector<std::string> registeredFolderFamilies() {
    const QStringList known = QFontDatabase::families();
    std::vector<std::string> found;
    for (const std::string& family : kFolderFamilies) {
        if (known.contains(QString::fromStdString(family))) {
            found.push_back(family);
        }
    }
    return found;
}

struct Drawn {
    std::string family;
    QImage image;
};

Drawn draw(const TextCase& text) {
    RasterSurface surface(360, 60);
    LogFont lf;
    lf.faceName = text.face;
    lf.weight = text.weight;
    lf.italic = text.italic;
    lf.height = text.height;
    surface.selectFont(surface.createFont(lf));
    surface.textOut({4, 4}, "Claim 0042-17: Hail damage, roof");
    return {surface.font()->actualFamily(), surface.image().copy()};
}

std::string describe(const std::vector<std::string>& families) {
    std::string text;
    for (const std::string& family : families) {
        text += (text.empty() ? "" : ", ") + family;
    }
    return "{" + text + "}";
}

TEST(WindowsFaces, TextsDrawAsWithEveryFaceRegisteredAtStart) {
    if (!std::filesystem::exists(platform::kWineFontFolder)) {
        GTEST_SKIP() << "the windows' own faces are not installed";
    }
    loadFontConfiguration(); // as the programs start
    testing_support::ensureGuiApplication();
    ASSERT_EQ(registeredFolderFamilies(), std::vector<std::string>{})
        << "registered before any text asked";

    std::vector<Drawn> asked;
    for (const TextCase& text : kTexts) {
        SCOPED_TRACE(std::string("face '") + text.face + "'");
        asked.push_back(draw(text));
        EXPECT_EQ(describe(registeredFolderFamilies()), describe(text.registeredAfter));
    }

    platform::registerWindowsFonts();
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
        SCOPED_TRACE(std::string("face '") + kTexts[i].face + "'");
        const Drawn everyFace = draw(kTexts[i]);
        EXPECT_EQ(asked[i].family, everyFace.family);
        EXPECT_TRUE(asked[i].image == everyFace.image) << "drawn in " << asked[i].family;
    }
}

} // namespace
