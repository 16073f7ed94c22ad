/*
 * Builds the 256-entry table that turns the bytes of a named encoding into code points. Both
 * supported encodings start from the identity map of latin1, and Windows-1252 then overwrites 32
 * entries of it.
 */
#include "assignment_api/SingleByteEncodings.h"

#include <algorithm>
#include <cctype>

namespace assignment {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    // Passing both ends makes names of different length unequal, and the casts keep tolower from
    // receiving a negative char, which is undefined.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

bool isAnyOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::any_of(names.begin(), names.end(),
                       [name](std::string_view candidate) { return sameName(name, candidate); });
}

// Windows-1252's bytes 0x80 to 0x9F; every other byte is its Latin-1 code point.
constexpr std::array<int, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

ByteMap latin1() {
    ByteMap map{};
    for (int byte = 0; byte < 256; ++byte) {
        map[static_cast<std::size_t>(byte)] = byte;
    }
    return map;
}

} // namespace

std::optional<ByteMap> SingleByteEncoding(std::string_view name) {
    if (isAnyOf(name, {"windows-1252", "cp1252", "x-cp1252"})) {
        ByteMap map = latin1();
        // Only entries 0x80 to 0x9F change: byte 0x80 becomes 0x20AC, while 0xE9 keeps 0xE9.
        std::copy(kWindows1252High.begin(), kWindows1252High.end(), map.begin() + 0x80);
        return map;
    }
    if (isAnyOf(name, {"latin1", "l1", "iso8859-1", "iso_8859-1", "cp819"})) {
        return latin1();
    }
    // Names must match whole, so iso-8859-1, with its extra hyphen, ends here too.
    return std::nullopt;
}

} // namespace assignment
