// Character advances of a font as the platform's font matching realises it, for callers that
// keep their own width tables and must not see the toolkit (the screen device's font manager).
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <span>
#include <vector>

namespace platform::gdi {

/// The advances of `codes` (Windows-1252), in order, in whole pixels at the request's character
/// height. A code the face lacks sends the toolkit through its fallback faces, so callers
/// measure the codes their texts use rather than all 256. Needs a QGuiApplication.
std::vector<int> measureAnsiAdvances(const LogFont& logFont, std::span<const unsigned char> codes);

/// Whether the face the request finds is fixed-pitch. Needs a QGuiApplication.
bool findsFixedPitchFace(const LogFont& logFont);

} // namespace platform::gdi
