// Whole numbers written as text, converted the way the settings and the minutes field need.
#pragma once

#include <optional>
#include <string_view>

namespace claimcheck {

/// The 32-bit signed number `text` holds: optional leading blanks, an optional sign, then
/// decimal digits and nothing else. Empty text, any other character or a value out of range
/// does not convert.
std::optional<int> TryStrToInt(std::string_view text);

/// As TryStrToInt, but a text that does not convert throws platform::EConvertError with
/// "'<text>' is not a valid integer value".
int StrToInt(std::string_view text);

} // namespace claimcheck
