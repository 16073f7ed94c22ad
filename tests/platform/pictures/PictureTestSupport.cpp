#include "tests/platform/pictures/PictureTestSupport.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace pictures_test {

namespace {

std::unique_ptr<QGuiApplication> application;

/// Ends the application after the last test, before the process exits: Qt cannot be torn
/// down from exit handlers.
class GuiEnvironment : public ::testing::Environment {
public:
    void TearDown() override { application.reset(); }
};

[[maybe_unused]] const auto* const registered =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

} // namespace

void ensureGuiApplication() {
    if (QGuiApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "picture-tests";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QGuiApplication>(argc, argv);
    }
}

std::unique_ptr<platform::gdi::RasterSurface> render(int kind, const Bytes& bytes, int width,
                                                     int height, platform::gdi::Rect dest) {
    ensureGuiApplication();
    auto surface = std::make_unique<platform::gdi::RasterSurface>(width, height);
    const std::unique_ptr<platform::TGraphic> graphic = platform::createGraphic(kind);
    graphic->loadFromBytes(bytes);
    graphic->stretchDraw(*surface, dest);
    return surface;
}

std::unique_ptr<platform::gdi::RasterSurface> render(int kind, const Bytes& bytes, int width,
                                                     int height) {
    return render(kind, bytes, width, height, {0, 0, width, height});
}

int countPixels(const platform::gdi::Surface& surface, platform::gdi::Rect box,
                platform::gdi::Color color) {
    int count = 0;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            count += surface.getPixel({x, y}) == color ? 1 : 0;
        }
    }
    return count;
}

} // namespace pictures_test
