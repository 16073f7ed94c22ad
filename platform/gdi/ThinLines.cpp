/*
 * Turns one-pixel lines into runs of pixels, each marked as dash or gap. addSegment() works out
 * which steps of a line fall inside visible_, walks only those and hands each pixel to append(),
 * which asks nextPixelOn() for its state and merges it into the last run where it can. The dash
 * position carries over from one segment to the next, so invisible pixels must still be counted,
 * through skipPixels().
 */
#include "platform/gdi/ThinLines.h"

#include <algorithm>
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

// The spans point at static tables and stay valid for the whole program. Entries alternate dash
// and gap, starting with a dash; other styles give an empty span.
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

// Consumes one pixel of the pattern. A negative patternLeft_ means the pattern has not started;
// even entries are dashes, odd ones gaps. The loop also passes over zero lengths, so a non-empty
// pattern needs at least one positive entry.
bool ThinLineRasterizer::nextPixelOn() {
    if (pattern_.empty()) {
        return true;
    }
    if (patternLeft_ < 0) {
        patternLeft_ = pattern_[0];
    }
    while (patternLeft_ == 0) {
        patternIndex_ = (patternIndex_ + 1) % pattern_.size();
        patternLeft_ = pattern_[patternIndex_];
    }
    --patternLeft_;
    return patternIndex_ % 2 == 0;
}

// Must be called exactly once per pixel, as it advances the pattern.
void ThinLineRasterizer::append(int x, int y, bool xMajor, std::vector<PixelRun>& out) {
    const bool on = nextPixelOn();
    if (!out.empty()) {
        PixelRun& last = out.back();
        if (last.on == on) {
            if (xMajor && last.height == 1 && last.y == y && last.x + last.width == x) {
                ++last.width;
                return;
            }
            // Walking left, the run grows at its front: pixels 5, 4, 3 of a row become x = 3,
            // width 3.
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

void ThinLineRasterizer::skipPixels(long long count) {
    if (pattern_.empty() || count <= 0) {
        return;
    }
    long long period = 0;
    for (const int length : pattern_) {
        period += length;
    }
    // The first pixel sets the pattern going; after that it repeats every `period` pixels.
    nextPixelOn();
    // With the 18, 6 pattern the period is 24, so skipping 50 pixels takes the call above and 49 %
    // 24 = 1 more.
    for (long long i = period > 0 ? (count - 1) % period : 0; i > 0; --i) {
        nextPixelOn();
    }
}

// Leaves out `to`, so a joint between segments is produced once, by the segment that starts there.
// A segment of no length adds nothing and leaves the pattern alone.
void ThinLineRasterizer::addSegment(Point from, Point to, std::vector<PixelRun>& out) {
    const long long dx = std::llabs(static_cast<long long>(to.x) - from.x);
    const long long dy = std::llabs(static_cast<long long>(to.y) - from.y);
    const int sx = to.x >= from.x ? 1 : -1;
    const int sy = to.y >= from.y ? 1 : -1;
    const bool xMajor = dx >= dy;
    const long long steps = xMajor ? dx : dy;
    const long long minor = xMajor ? dy : dx;
    if (steps == 0) {
        return;
    }

    // Bresenham with the error term starting at half the steps, so that the minor coordinate
    // changes half way. After i steps the minor coordinate has moved wraps(i) times, which
    // lets the walk start and stop at the visible part of the line without visiting the rest.
    const long long start = steps / 2;
    // Rounds (i * minor - start) / steps up. From (0, 0) to (6, 2), with steps 6 and start 3,
    // steps 0 to 5 give 0, 0, 1, 1, 1, 2.
    const auto wraps = [&](long long i) {
        const long long owed = i * minor - start;
        return owed <= 0 ? 0 : (owed + steps - 1) / steps;
    };
    const int majorStep = xMajor ? sx : sy;
    const int minorStep = xMajor ? sy : sx;
    const long long major0 = xMajor ? from.x : from.y;
    const long long minor0 = xMajor ? from.y : from.x;
    const long long majorLo = xMajor ? visible_.left : visible_.top;
    const long long majorHi = (xMajor ? visible_.right : visible_.bottom) - 1;
    const long long minorLo = xMajor ? visible_.top : visible_.left;
    const long long minorHi = (xMajor ? visible_.bottom : visible_.right) - 1;

    // Steps whose major coordinate is visible.
    long long first = majorStep > 0 ? majorLo - major0 : major0 - majorHi;
    // Walking backwards, the far edge is met first, so the two limits swap roles.
    long long last = majorStep > 0 ? majorHi - major0 : major0 - majorLo;
    first = std::max(first, 0LL);
    last = std::min(last, steps - 1);
    // Of those, the steps whose minor coordinate is visible: it moves monotonically.
    const long long wrapsLo = minorStep > 0 ? minorLo - minor0 : minor0 - minorHi;
    const long long wrapsHi = minorStep > 0 ? minorHi - minor0 : minor0 - minorLo;
    // Binary search for the first step in lo .. hi - 1 where `holds` is true; returns hi when
    // there is none.
    const auto firstWith = [&](auto holds, long long lo, long long hi) {
        while (lo < hi) {
            const long long mid = lo + (hi - lo) / 2;
            if (holds(mid)) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        return lo;
    };
    if (first <= last) {
        first = firstWith([&](long long i) { return wraps(i) >= wrapsLo; }, first, last + 1);
        last = firstWith([&](long long i) { return wraps(i) > wrapsHi; }, first, last + 1) - 1;
    }
    if (first > last) {
        // Nothing is visible, but the next segment must find the pattern where drawing would have
        // left it.
        skipPixels(steps);
        return;
    }

    skipPixels(first);
    // Rebuilds the state the walk would have at step `first`. In the example above, entering at
    // step 2 gives 3 - 4 + 6 = 5.
    long long error = start - first * minor + wraps(first) * steps;
    long long a = major0 + majorStep * first;
    long long b = minor0 + minorStep * wraps(first);
    for (long long i = first; i <= last; ++i) {
        const auto x = static_cast<int>(xMajor ? a : b);
        const auto y = static_cast<int>(xMajor ? b : a);
        append(x, y, xMajor, out);
        error -= minor;
        // One correction is enough, because minor never exceeds steps.
        if (error < 0) {
            error += steps;
            b += minorStep;
        }
        a += majorStep;
    }
    // Together with the pixels skipped before and those walked, this makes exactly `steps` pattern
    // pixels.
    skipPixels(steps - 1 - last);
}

} // namespace platform::gdi
