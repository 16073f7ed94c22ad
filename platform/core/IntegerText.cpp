/*
 * Parses a decimal int by hand in 64-bit arithmetic: leading spaces, one optional sign, then
 * digits to the very end. The throwing form wraps the optional one, so both accept the same texts.
 */
#include "platform/core/IntegerText.h"

#include "platform/core/Errors.h"
#include "platform/core/TextCodec.h"

#include <cstdint>
#include <limits>

namespace platform {

std::optional<int> tryStrToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) {
        return std::nullopt;
    }
    // One more than INT_MAX is allowed while reading so that INT_MIN can be written.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<int>::max()} + 1;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        // Checking after each digit keeps the value far from 64-bit overflow, however long the
        // text is.
        if (value > kLimit) {
            return std::nullopt;
        }
    }
    if (negative) {
        value = -value;
    }
    // "2147483648" passes the loop and is refused here, while "-2147483648" is already negative
    // and passes.
    if (value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

int strToInt(std::string_view text) {
    if (const auto value = tryStrToInt(text)) {
        return *value;
    }
    throw EConvertError::invalidInteger(ansiToUtf8(text));
}

} // namespace platform
