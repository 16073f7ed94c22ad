// Pages are drawn on several threads at once, so a family's faces may be registered on one
// while the others draw: each thread's first text must still come out as with every face
// registered at start.
#include "platform/gdi/FontConfiguration.h"
#include "platform/gdi/RasterSurface.h"
#include "platform/gdi/WindowsFonts.h"
#include "tests/support/GuiApplication.h"

#include <gtest/gtest.h>

#include <barrier>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace platform::gdi;

struct ThreadCase {
    const char* face;
    int weight;
};

// One thread each, started together: Windows families first asked on different threads, and
// substituted ones drawn meanwhile.
const std::vector<ThreadCase> kThreads = {
    {"Tahoma", 400},  {"MS Sans Serif", 400},   {"Arial", 400},  {"Tahoma", 700},
    {"Courier", 400}, {"Times New Roman", 700}, {"Symbol", 400}, {"No Such Face Anywhere", 400},
};

QImage draw(const ThreadCase& text) {
    RasterSurface surface(300, 40);
    LogFont lf;
    lf.faceName = text.face;
    lf.weight = text.weight;
    lf.height = -13;
    surface.selectFont(surface.createFont(lf));
    surface.textOut({2, 2}, "Adjuster 17 of 42, Tahoma Street");
    return surface.image().copy();
}

TEST(WindowsFacesOnThreads, FirstTextsDrawAsWithEveryFaceRegisteredAtStart) {
    if (!std::filesystem::exists(platform::kWineFontFolder)) {
        GTEST_SKIP() << "the windows' own faces are not installed";
    }
    loadFontConfiguration();
    testing_support::ensureGuiApplication();

    std::vector<QImage> first(kThreads.size());
    std::barrier start(static_cast<std::ptrdiff_t>(kThreads.size()));
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < kThreads.size(); ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                first[i] = draw(kThreads[i]);
            });
        }
    }

    platform::registerWindowsFonts();
    for (std::size_t i = 0; i < kThreads.size(); ++i) {
        SCOPED_TRACE(std::string("face '") + kThreads[i].face + "'");
        EXPECT_TRUE(first[i] == draw(kThreads[i]));
    }
}

} // namespace
