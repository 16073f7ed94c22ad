#include "assignment_api/ValueText.h"

#include "assignment_api/XmlMapping.h"
#include "platform/core/AnsiCase.h"
#include "platform/core/Errors.h"

#include <charconv>
#include <limits>

namespace assignment {
namespace {

template <class Integer>
Integer integerFromXml(std::string_view text) {
    // from_chars takes exactly "-?[0-9]+", the integer form the service writes; it refuses a
    // leading "+", blanks and hexadecimal, and reports values outside the type's range.
    Integer value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    if (error != std::errc() || stop != end || text.empty()) {
        throw platform::EConvertError::invalidInteger(std::string(text));
    }
    return value;
}

} // namespace

std::int32_t intFromXml(std::string_view text) {
    return integerFromXml<std::int32_t>(text);
}

std::int64_t longFromXml(std::string_view text) {
    return integerFromXml<std::int64_t>(text);
}

std::string integerToXml(std::int64_t value) {
    return std::to_string(value);
}

bool booleanFromXml(std::string_view text) {
    if (text == "1" || platform::equalsIgnoringAsciiCase(text, "true")) {
        return true;
    }
    if (text == "0" || platform::equalsIgnoringAsciiCase(text, "false")) {
        return false;
    }
    throw EPropertyElementError(text);
}

} // namespace assignment
