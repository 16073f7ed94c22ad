// Whole numbers written as text, converted the way the platform's own conversion does.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

/// The value of a decimal whole number: leading blanks, an optional sign and at least one digit,
/// nothing after the digits, inside the range of a 32-bit integer. Anything else gives nothing.
std::optional<int> tryStrToInt(std::string_view text);

/// As tryStrToInt, failing with EConvertError "'<text>' is not a valid integer value" for a text
/// that is no whole number. `text` is Windows-1252, like every text of the report engine.
int strToInt(std::string_view text);

} // namespace platform
