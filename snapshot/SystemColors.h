// Colours of the report engine: a value with the top bit set names a system colour by the
// index in its low byte.
//
// There is no desktop colour scheme to ask on every platform this runs on, and a report must
// look the same wherever it is replayed, so system colours resolve through one fixed table: the
// classic desktop scheme the reports were designed against (window white, window text black,
// button face silver, highlight navy, ...). Indexes beyond the table resolve to black.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <cstdint>

namespace snapshot {

inline constexpr std::uint32_t kSystemColorFlag = 0x80000000u;

/// The colour to draw with: a system colour looked up, any other value's 24 colour bits.
platform::gdi::Color ResolveColor(std::int32_t color);

} // namespace snapshot
