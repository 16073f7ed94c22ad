// The 8-bit encodings an answer may declare besides those the XML parser knows itself.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace assignment {

/// The code point of each byte value.
using ByteMap = std::array<int, 256>;

/// The map of the single-byte encoding `name` (letter case ignored): Windows-1252 under its
/// usual names, and Latin-1 under the short names the XML parser does not take. None for any
/// other name. Services on Windows declare their answers in the system's code page; the
/// five bytes Windows-1252 leaves undefined stand for the control characters of the same value,
/// as Windows itself converts them.
std::optional<ByteMap> SingleByteEncoding(std::string_view name);

} // namespace assignment
