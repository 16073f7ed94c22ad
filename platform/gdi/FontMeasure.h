// Character advances of a font as the platform's font matching realises it, for callers that
// keep their own width tables and must not see the toolkit (the screen device's font manager).
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <array>
#include <span>
#include <vector>

namespace platform::gdi {

/// What a font measures as: the advance of each of the 256 Windows-1252 codes in whole pixels
/// at the request's character height, and whether the face found is fixed-pitch.
struct AnsiAdvances {
    std::array<int, 256> advances{};
    bool fixedPitch = false;
};

/// Needs a QGuiApplication.
AnsiAdvances measureAnsiAdvances(const LogFont& logFont);

/// The advances of just `codes`, in order, as measureAnsiAdvances() gives them: a code the
/// face lacks sends the toolkit through its fallback faces, which costs more than measuring
/// the codes a text uses. Needs a QGuiApplication.
std::vector<int> measureAnsiAdvances(const LogFont& logFont, std::span<const unsigned char> codes);

/// Whether the face the request finds is fixed-pitch: measureAnsiAdvances(logFont).fixedPitch
/// without the 256 measurements. Needs a QGuiApplication.
bool findsFixedPitchFace(const LogFont& logFont);

} // namespace platform::gdi
