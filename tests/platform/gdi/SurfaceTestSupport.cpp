/*
 * Turns rendered images into values a test can compare and print: rows of text, an ink rectangle,
 * single colours, with pixels read through one conversion to GDI colours. Linking it in is also
 * enough to have a QGuiApplication while the tests run.
 */
#include "tests/platform/gdi/SurfaceTestSupport.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>

namespace testing_support {

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // QGuiApplication refers to argc and argv for its whole life, so they are static and
        // outlive this call.
        static int argc = 1;
        static char name[] = "test_platform_gdi";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};

// This initialiser runs before main, so gtest knows the environment in time; gtest owns the
// object.
[[maybe_unused]] const auto* const registered =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

platform::gdi::Color pixelColor(const QImage& image, int x, int y) {
    return platform::gdi::colorFromArgb(image.pixel(x, y));
}

std::string pixelText(const QImage& image, const QRect& area,
                      const std::map<platform::gdi::Color, char>& legend) {
    std::string out;
    // QRect's bottom() and right() still lie inside the area, hence <=: top 0 and height 3 give
    // rows 0 to 2.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (y != area.top()) {
            out += '\n';
        }
        for (int x = area.left(); x <= area.right(); ++x) {
            const auto it = legend.find(pixelColor(image, x, y));
            out += it == legend.end() ? '?' : it->second;
        }
    }
    return out;
}

platform::gdi::Rect inkBounds(const QImage& image, platform::gdi::Color background) {
    // Starts inside out, so the first differing pixel sets all four edges; right stays -1 if there
    // is none.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (pixelColor(image, x, y) != background) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return {};
    }
    // A single pixel at (3,5) gives {3,5,4,6}.
    return {left, top, right + 1, bottom + 1};
}

platform::gdi::LogFont arial(int height, int escapement) {
    platform::gdi::LogFont lf;
    lf.faceName = "Arial";
    lf.height = height;
    lf.escapement = escapement;
    return lf;
}

} // namespace testing_support
