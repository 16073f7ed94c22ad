// One-pixel lines with the old platform's rules: the last pixel of each segment is left out,
// and styled pens (dash, dot, ...) walk a pattern of on and off pixels that carries on from
// one segment to the next.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <span>
#include <vector>

namespace platform::gdi {

/// A run of pixels of one line: a row piece for lines that step mostly in X, a column piece
/// for the others. `on` is false for the gaps of a styled pen.
struct PixelRun {
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
    bool on = true;
    friend bool operator==(const PixelRun&, const PixelRun&) = default;
};

/// The on/off lengths of a pen style in pixels; empty for solid pens.
std::span<const int> dashPattern(TPenStyle style);

class ThinLineRasterizer {
public:
    explicit ThinLineRasterizer(std::span<const int> pattern = {})
        : pattern_(pattern) {}

    /// Appends the pixels from `from` up to, but not including, `to`.
    void addSegment(Point from, Point to, std::vector<PixelRun>& out);

private:
    bool nextPixelOn();
    void append(int x, int y, bool xMajor, std::vector<PixelRun>& out);

    std::span<const int> pattern_;
    std::size_t patternIndex_ = 0;
    int patternLeft_ = -1;
};

} // namespace platform::gdi
