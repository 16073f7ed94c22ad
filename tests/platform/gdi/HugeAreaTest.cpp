// Drawing operations whose area is far larger than the surface: a damaged picture or snapshot
// can ask for a destination millions of pixels wide. Each operation must draw the part that
// shows exactly as it would for a small destination, without making anything of the
// destination's size (an image of 2,000,000 × 2,000,000 pixels could never be allocated).
#include "platform/gdi/RasterSurface.h"
#include "platform/gdi/VectorSurface.h"
#include "tests/platform/gdi/SurfaceTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace {

using namespace platform::gdi;
using testing_support::pixelColor;

constexpr Color Red = rgb(255, 0, 0);
constexpr Color Green = rgb(0, 255, 0);
constexpr Color Blue = rgb(0, 0, 255);
constexpr Color Yellow = rgb(255, 255, 0);
constexpr Color Grey = rgb(128, 128, 128);

constexpr int SurfaceSide = 40;
// The destination's centre is the surface's centre, so that each quarter of the surface shows
// one pixel of the 2 × 2 source.
constexpr int Half = 1'000'000;
constexpr Rect Enormous{SurfaceSide / 2 - Half, SurfaceSide / 2 - Half, SurfaceSide / 2 + Half,
                        SurfaceSide / 2 + Half};

/// Red, green / blue, yellow.
Image32 quarters() {
    Image32 image(2, 2);
    image.setPixel(0, 0, 0xFF000000u | argbFromColor(Red));
    image.setPixel(1, 0, 0xFF000000u | argbFromColor(Green));
    image.setPixel(0, 1, 0xFF000000u | argbFromColor(Blue));
    image.setPixel(1, 1, 0xFF000000u | argbFromColor(Yellow));
    return image;
}

struct HugeCase {
    const char* name;
    std::function<void(Surface&)> draw;
    // The colours of the four quarters: top left, top right, bottom left, bottom right.
    Color topLeft, topRight, bottomLeft, bottomRight;
};

const HugeCase cases[] = {
    {"StretchCopy",
     [](Surface& s) {
         s.stretchBlt(Enormous, quarters(), {0, 0, 2, 2}, SRCCOPY);
     },
     Red, Green, Blue, Yellow},
    {"StretchInvert",
     [](Surface& s) {
         s.stretchBlt(Enormous, quarters(), {0, 0, 2, 2}, SRCINVERT);
     },
     rgb(0, 255, 255), rgb(255, 0, 255), rgb(255, 255, 0), rgb(0, 0, 255)},
    {"StretchMirrored",
     [](Surface& s) {
         s.stretchBlt(Enormous, quarters(), {2, 0, 0, 2}, SRCCOPY);
     },
     Green, Red, Yellow, Blue},
    {"AlphaBlend",
     [](Surface& s) {
         s.alphaBlend(Enormous, quarters(), {0, 0, 2, 2});
     },
     Red, Green, Blue, Yellow},
    {"BrushCopy",
     [](Surface& s) {
         s.setBrush({bsSolid, Grey, nullptr});
         s.brushCopy(Enormous, quarters(), {0, 0, 2, 2}, Green);
     },
     Red, Grey, Blue, Yellow},
    {"PatternInvert",
     [](Surface& s) {
         s.setBrush({bsSolid, Blue, nullptr});
         s.patBlt(Enormous, PATINVERT);
     },
     Yellow, Yellow, Yellow, Yellow},
};

enum class Backend { Raster, Vector };

struct HugeParam {
    const HugeCase* c;
    Backend backend;
};

void PrintTo(const HugeParam& p, std::ostream* os) {
    *os << p.c->name << (p.backend == Backend::Raster ? " on a bitmap" : " on a vector device");
}

class HugeDestination : public ::testing::TestWithParam<HugeParam> {};

TEST_P(HugeDestination, DrawsThePartThatShows) {
    const HugeCase& c = *GetParam().c;
    QImage image(SurfaceSide, SurfaceSide, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    {
        std::unique_ptr<Surface> s;
        if (GetParam().backend == Backend::Raster) {
            s = std::make_unique<RasterSurface>(image, 96, 96);
        } else {
            s = std::make_unique<VectorSurface>(image);
        }
        c.draw(*s);
    }
    // Each quarter, up to the pixels next to the centre lines.
    constexpr int Low = 0, High = SurfaceSide - 1, Before = SurfaceSide / 2 - 1,
                  After = SurfaceSide / 2;
    const struct {
        int x, y;
        Color expected;
    } probes[] = {
        {Low, Low, c.topLeft},         {Before, Before, c.topLeft}, {After, Low, c.topRight},
        {High, Before, c.topRight},    {Low, After, c.bottomLeft},  {Before, High, c.bottomLeft},
        {After, After, c.bottomRight}, {High, High, c.bottomRight},
    };
    for (const auto& p : probes) {
        EXPECT_EQ(pixelColor(image, p.x, p.y), p.expected) << "at " << p.x << "," << p.y;
    }
}

std::vector<HugeParam> allParams() {
    std::vector<HugeParam> params;
    for (const HugeCase& c : cases) {
        params.push_back({&c, Backend::Raster});
        params.push_back({&c, Backend::Vector});
    }
    return params;
}

INSTANTIATE_TEST_SUITE_P(Operations, HugeDestination, ::testing::ValuesIn(allParams()),
                         [](const auto& param) {
                             return std::string(param.param.c->name) +
                                    (param.param.backend == Backend::Raster ? "OnRaster"
                                                                            : "OnVector");
                         });

TEST(HugeDestination, RasterModesOnAHugeShapeCombineOnlyWhereItShows) {
    // A raster mode paints the shape alone before combining it: over the whole surface here.
    RasterSurface s(SurfaceSide, SurfaceSide, 96, 96, Yellow);
    s.setBrush({bsSolid, Blue, nullptr});
    s.setPen({psClear, pmXor, 1, clBlack});
    s.rectangle(Enormous);
    EXPECT_EQ(pixelColor(s.image(), 0, 0), rgb(255, 255, 255));
    EXPECT_EQ(pixelColor(s.image(), SurfaceSide - 1, SurfaceSide - 1), rgb(255, 255, 255));
}

} // namespace
