#include "tests/platform/pictures/PictureTestSupport.h"

#include <QGuiApplication>

namespace pictures_test {

void ensureGuiApplication() {
    if (QGuiApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "picture-tests";
        static char* argv[] = {name, nullptr};
        // Kept to the end of the process: destroying it during exit races Qt's own teardown.
        static QGuiApplication* app = new QGuiApplication(argc, argv);
        (void)app;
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
