// The XML text of the simple field types, in both directions, with the conversion errors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace assignment {

/// Optional minus sign and decimal digits within the range; else EConvertError.
std::int32_t intFromXml(std::string_view text);
std::int64_t longFromXml(std::string_view text);
std::string integerToXml(std::int64_t value);

/// "true"/"1" and "false"/"0" in any letter case; else EPropertyElementError.
bool booleanFromXml(std::string_view text);
inline std::string_view booleanToXml(bool value) {
    return value ? "true" : "false";
}

} // namespace assignment
