/*
 * Converts decimal text to int in one pass over blanks, sign and digits. StrToInt relies on
 * TryStrToInt and turns its empty result into an exception.
 */
#include "claimcheck/IntegerText.h"

#include "platform/core/Errors.h"

#include <cstdint>
#include <limits>
#include <string>

namespace claimcheck {

std::optional<int> TryStrToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Rejects empty text, blanks alone and a sign without digits.
    if (i == text.size()) {
        return std::nullopt;
    }
    // The magnitude of the smallest int is one more than the largest.
    const std::int64_t limit = std::int64_t{std::numeric_limits<int>::max()} + (negative ? 1 : 0);
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        // The limit is checked after each digit, so the 64-bit value stays far from overflow
        // however long the text is.
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) {
            return std::nullopt;
        }
    }
    // Negating in 64 bits lets 2147483648 become the smallest int.
    return static_cast<int>(negative ? -magnitude : magnitude);
}

int StrToInt(std::string_view text) {
    if (const auto value = TryStrToInt(text)) {
        return *value;
    }
    throw platform::EConvertError::invalidInteger(std::string(text));
}

} // namespace claimcheck
