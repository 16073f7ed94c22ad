// The 8 × 8 hatch patterns of the hatched brush styles, aligned to the device origin.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <array>
#include <cstdint>

namespace platform::gdi {

/// Row bits of the pattern of a hatched style, most significant bit leftmost; all zero for
/// bsSolid and bsClear.
constexpr std::array<std::uint8_t, 8> hatchRows(TBrushStyle style) {
    switch (style) {
    case bsHorizontal:
        return {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00};
    case bsVertical:
        return {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08};
    case bsFDiagonal:
        return {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
    case bsBDiagonal:
        return {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
    case bsCross:
        return {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08};
    case bsDiagCross:
        return {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    default:
        return {};
    }
}

constexpr bool isHatched(TBrushStyle style) {
    return style >= bsHorizontal && style <= bsDiagCross;
}

/// Whether the hatch line covers device pixel (x, y).
constexpr bool hatchCovers(TBrushStyle style, int x, int y) {
    const auto rows = hatchRows(style);
    return ((rows[std::size_t(y & 7)] >> (7 - (x & 7))) & 1) != 0;
}

} // namespace platform::gdi
