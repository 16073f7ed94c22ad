// The report engine's font record: what the canvas realises as a platform font and what the
// snapshot writer records as font state.
#pragma once

#include "snapshot/RPDefine.h"

#include <cstdint>
#include <string>

namespace snapshot {

/// Typeface names longer than this are cut.
inline constexpr std::size_t kMaxFontNameLength = 60;

struct TFontRecord {
    std::string Name = "Arial";
    std::int32_t Color = 0;
    TFontPitch Pitch = fpDefault;
    /// Points; follows Height (inches × 72).
    double Size = 10;
    /// Inches.
    double Height = 10.0 / 72;
    /// Inches; 0 is the typeface's natural width.
    double Width = 0;
    /// Inches at 100 %, filled in when the canvas realises the font.
    double Ascent = 0;
    double Descent = 0;
    double InternalLeading = 0;
    bool Bold = false;
    bool Underline = false;
    bool Italic = false;
    bool StrikeOut = false;
    bool Subscript = false;
    bool Superscript = false;
    /// Whole degrees counter-clockwise, the remainder of a division by 360 with its sign.
    int Rotation = 0;
    TFontAlign Align = faBaseline;
    std::uint8_t CharSet = 1;

    friend bool operator==(const TFontRecord&, const TFontRecord&) = default;
};

} // namespace snapshot
