// The built-in printout: a snapshot stored in the program, shown when Snapview is started
// without a file.
#pragma once

#include "platform/core/Stream.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace previewer {

/// The resource that holds the built-in printout: a u32 mode word (1 = the payload is
/// compressed), then the snapshot.
inline constexpr std::string_view kDefaultPrintoutResource = "VALMOR__PRINTOUT";

inline constexpr std::string_view kMsgResourceMissing = "The resource can't be found!";
inline constexpr std::string_view kMsgResourcePadding =
    "The resource size is not a multiple of 4.\r\nAdd padded bytes at the end of the "
    "vlmDefaultPrint file to "
    "insure a multiple of 4";

/// Builds `DefaultPrintout` from the resource bytes (none when the resource is missing): the
/// payload copied, or inflated when the mode word says it is compressed, positioned at 0.
/// A missing resource shows its message and gives no stream; a size that is not a multiple of 4
/// shows the padding message and loading goes on.
std::unique_ptr<platform::TMemoryStream>
BuildDefaultPrintout(std::optional<std::span<const std::uint8_t>> resource);

/// The same, from the resource compiled into the program.
std::unique_ptr<platform::TMemoryStream> BuildDefaultPrintout();

} // namespace previewer
