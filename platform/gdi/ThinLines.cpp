#include "platform/gdi/ThinLines.h"

#include <array>
#include <cstdlib>

namespace platform::gdi {

namespace {
// The lengths the old platform uses for its one-pixel styled pens.
constexpr std::array<int, 2> kDash{18, 6};
constexpr std::array<int, 2> kDot{3, 3};
constexpr std::array<int, 4> kDashDot{9, 6, 3, 6};
constexpr std::array<int, 6> kDashDotDot{9, 3, 3, 3, 3, 3};
} // namespace

std::span<const int> dashPattern(TPenStyle style) {
    switch (style) {
    case psDash:
        return kDash;
    case psDot:
        return kDot;
    case psDashDot:
        return kDashDot;
    case psDashDotDot:
        return kDashDotDot;
    default:
        return {};
    }
}

bool ThinLineRasterizer::nextPixelOn() {
    if (pattern_.empty())
        return true;
    if (patternLeft_ < 0)
        patternLeft_ = pattern_[0];
    while (patternLeft_ == 0) {
        patternIndex_ = (patternIndex_ + 1) % pattern_.size();
        patternLeft_ = pattern_[patternIndex_];
    }
    --patternLeft_;
    return patternIndex_ % 2 == 0;
}

void ThinLineRasterizer::append(int x, int y, bool xMajor, std::vector<PixelRun>& out) {
    const bool on = nextPixelOn();
    if (!out.empty()) {
        PixelRun& last = out.back();
        if (last.on == on) {
            if (xMajor && last.height == 1 && last.y == y && last.x + last.width == x) {
                ++last.width;
                return;
            }
            if (xMajor && last.height == 1 && last.y == y && last.x - 1 == x) {
                last.x = x;
                ++last.width;
                return;
            }
            if (!xMajor && last.width == 1 && last.x == x && last.y + last.height == y) {
                ++last.height;
                return;
            }
            if (!xMajor && last.width == 1 && last.x == x && last.y - 1 == y) {
                last.y = y;
                ++last.height;
                return;
            }
        }
    }
    out.push_back({x, y, 1, 1, on});
}

void ThinLineRasterizer::addSegment(Point from, Point to, std::vector<PixelRun>& out) {
    const long long dx = std::llabs(static_cast<long long>(to.x) - from.x);
    const long long dy = std::llabs(static_cast<long long>(to.y) - from.y);
    const int sx = to.x >= from.x ? 1 : -1;
    const int sy = to.y >= from.y ? 1 : -1;
    const bool xMajor = dx >= dy;
    const long long steps = xMajor ? dx : dy;
    const long long minor = xMajor ? dy : dx;
    int x = from.x;
    int y = from.y;
    // Bresenham with the error term centred, so that the minor coordinate changes half way.
    long long error = steps / 2;
    for (long long i = 0; i < steps; ++i) {
        append(x, y, xMajor, out);
        error -= minor;
        if (error < 0) {
            error += steps;
            if (xMajor)
                y += sy;
            else
                x += sx;
        }
        if (xMajor)
            x += sx;
        else
            y += sy;
    }
}

} // namespace platform::gdi
