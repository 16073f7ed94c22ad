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

constexpr Color kRed = rgb(255, 0, 0);
constexpr Color kGreen = rgb(0, 255, 0);
constexpr Color kBlue = rgb(0, 0, 255);
constexpr Color kYellow = rgb(255, 255, 0);
constexpr Color kGrey = rgb(128, 128, 128);

constexpr int kSurfaceSide = 40;
// The destination's centre is the surface's centre, so that each quarter of the surface shows
// one pixel of the 2 × 2 source.
constexpr int kHalf = 1'000'000;
constexpr Rect kEnormous{kSurfaceSide / 2 - kHalf, kSurfaceSide / 2 - kHalf,
                         kSurfaceSide / 2 + kHalf, kSurfaceSide / 2 + kHalf};

/// Red, green / blue, yellow.
Image32 quarters() {
    Image32 image(2, 2);
    image.setPixel(0, 0, 0xFF000000u | argbFromColor(kRed));
    image.setPixel(1, 0, 0xFF000000u | argbFromColor(kGreen));
    image.setPixel(0, 1, 0xFF000000u | argbFromColor(kBlue));
    image.setPixel(1, 1, 0xFF000000u | argbFromColor(kYellow));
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
         s.stretchBlt(kEnormous, quarters(), {0, 0, 2, 2}, SRCCOPY);
     },
     kRed, kGreen, kBlue, kYellow},
    {"StretchInvert",
     [](Surface& s) {
         s.stretchBlt(kEnormous, quarters(), {0, 0, 2, 2}, SRCINVERT);
     },
     rgb(0, 255, 255), rgb(255, 0, 255), rgb(255, 255, 0), rgb(0, 0, 255)},
    {"StretchMirrored",
     [](Surface& s) {
         s.stretchBlt(kEnormous, quarters(), {2, 0, 0, 2}, SRCCOPY);
     },
     kGreen, kRed, kYellow, kBlue},
    {"AlphaBlend",
     [](Surface& s) {
         s.alphaBlend(kEnormous, quarters(), {0, 0, 2, 2});
     },
     kRed, kGreen, kBlue, kYellow},
    {"BrushCopy",
     [](Surface& s) {
         s.setBrush({bsSolid, kGrey, nullptr});
         s.brushCopy(kEnormous, quarters(), {0, 0, 2, 2}, kGreen);
     },
     kRed, kGrey, kBlue, kYellow},
    {"PatternInvert",
     [](Surface& s) {
         s.setBrush({bsSolid, kBlue, nullptr});
         s.patBlt(kEnormous, PATINVERT);
     },
     kYellow, kYellow, kYellow, kYellow},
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
    QImage image(kSurfaceSide, kSurfaceSide, QImage::Format_RGB32);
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
    constexpr int kLow = 0, kHigh = kSurfaceSide - 1, kBefore = kSurfaceSide / 2 - 1,
                  kAfter = kSurfaceSide / 2;
    const struct {
        int x, y;
        Color expected;
    } probes[] = {
        {kLow, kLow, c.topLeft},         {kBefore, kBefore, c.topLeft},
        {kAfter, kLow, c.topRight},      {kHigh, kBefore, c.topRight},
        {kLow, kAfter, c.bottomLeft},    {kBefore, kHigh, c.bottomLeft},
        {kAfter, kAfter, c.bottomRight}, {kHigh, kHigh, c.bottomRight},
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
    RasterSurface s(kSurfaceSide, kSurfaceSide, 96, 96, kYellow);
    s.setBrush({bsSolid, kBlue, nullptr});
    s.setPen({psClear, pmXor, 1, clBlack});
    s.rectangle(kEnormous);
    EXPECT_EQ(pixelColor(s.image(), 0, 0), rgb(255, 255, 255));
    EXPECT_EQ(pixelColor(s.image(), kSurfaceSide - 1, kSurfaceSide - 1), rgb(255, 255, 255));
}

} // namespace
