/*
 * Changes letter case byte by byte with fixed Windows-1252 ranges, without consulting the locale.
 * Upper-casing and the equality test share one ASCII-only rule, while folding uses the wider one,
 * so accented letters can fold alike and still compare unequal.
 */
#include "platform/core/AnsiCase.h"

#include <cstdint>

namespace platform {

namespace {

char lowerAnsi(char c) {
    const auto b = static_cast<std::uint8_t>(c);
    // 0xD7 is the multiplication sign amid the capitals; the range stops before 0xDF, ß. Ä (0xC4)
    // becomes ä (0xE4).
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) {
        return static_cast<char>(b + 0x20);
    }
    switch (b) {
    case 0x8A: // Š
    case 0x8C: // Œ
    case 0x8E: // Ž
        return static_cast<char>(b + 0x10);
    // ÿ lies 0x60 higher, so neither offset fits.
    case 0x9F: // Ÿ
        return static_cast<char>(0xFF);
    default:
        return c;
    }
}

} // namespace

char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = upperAscii(c);
    }
    return upper;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upperAscii(a[i]) != upperAscii(b[i])) {
            return false;
        }
    }
    return true;
}

std::string foldAnsiCase(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        c = lowerAnsi(c);
    }
    return folded;
}

} // namespace platform
