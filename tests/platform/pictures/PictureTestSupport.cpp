/*
 * Gives the picture tests a shared Qt application, created on first need and destroyed by a global
 * test environment, and the means to draw and compare pixels. render creates a graphic of the
 * requested kind, loads the bytes and stretches it onto a new surface. The comparison and counting
 * helpers then read pixels and change nothing.
 */
#include "tests/platform/pictures/PictureTestSupport.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace pictures_test {

namespace {

std::unique_ptr<QGuiApplication> application;

/// Ends the application after the last test, before the process exits: Qt cannot be torn
/// down from exit handlers.
class GuiEnvironment : public ::testing::Environment {
public:
    void TearDown() override { application.reset(); }
};

// Initializing this constant registers the environment before main runs the tests; GoogleTest
// takes ownership of the object.
[[maybe_unused]] const auto* const registered =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

} // namespace

void ensureGuiApplication() {
    if (QGuiApplication::instance() == nullptr) {
        // QGuiApplication keeps referring to argc and argv for as long as it lives, so they are
        // static rather than locals that vanish on return.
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

// Neighbours outside the reference never match, so a pixel at the border has fewer candidates. The
// divisor is the pixel count of ours, which must therefore not be empty.
double unmatchedShare(const QImage& ours, const QImage& reference, int reach) {
    auto near = [reach](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= reach && std::abs(qGreen(a) - qGreen(b)) <= reach &&
               std::abs(qBlue(a) - qBlue(b)) <= reach;
    };
    int bad = 0;
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy) {
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    found = reference.valid(x + dx, y + dy) &&
                            near(ours.pixel(x, y), reference.pixel(x + dx, y + dy));
                }
            }
            bad += found ? 0 : 1;
        }
    }
    return double(bad) / (ours.width() * ours.height());
}

int countPixels(const platform::gdi::Surface& surface, platform::gdi::Rect box,
                platform::gdi::Color color) {
    int count = 0;
    // The right and bottom edges are exclusive: a box {10, 10, 90, 50} covers 80 × 40 pixels.
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            count += surface.getPixel({x, y}) == color ? 1 : 0;
        }
    }
    return count;
}

} // namespace pictures_test
