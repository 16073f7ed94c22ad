// The bounds on every page or picture bitmap we make. Page sizes, zooms and picture sizes come
// from files, so a bitmap is refused before it is allocated when it would be larger than a
// side Qt's raster engine can draw on or hold more pixels than a page ever needs.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

namespace platform::gdi {

/// The longest bitmap side: Qt's raster engine paints on nothing larger.
inline constexpr int kMaxBitmapSide = 32767;
/// The most pixels of one bitmap: 200 million, about 800 MB at 32 bits a pixel (a letter page at
/// 1,400 pixels per inch).
inline constexpr std::int64_t kMaxBitmapPixels = 200'000'000;

/// How a bitmap beyond the bounds is refused.
inline constexpr std::string_view kMsgPageSizeOutOfRange = "Page size out of range.";

/// Whether a bitmap of width × height pixels (before rounding) may be made: both sides at
/// least one pixel and within kMaxBitmapSide, the area within kMaxBitmapPixels.
inline bool bitmapSizeAllowed(double width, double height) {
    if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1 ||
        width > kMaxBitmapSide || height > kMaxBitmapSide) {
        return false;
    }
    return width * height <= static_cast<double>(kMaxBitmapPixels);
}

/// Fails with EReportError(kMsgPageSizeOutOfRange) unless bitmapSizeAllowed(width, height).
void checkBitmapSize(double width, double height);

} // namespace platform::gdi
