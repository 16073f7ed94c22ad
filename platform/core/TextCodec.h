// Conversions between the single-byte ANSI code page that snapshots and settings files are
// written in (Windows-1252) and UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace platform {

/// Windows-1252 bytes to UTF-8. The five bytes the code page leaves undefined map to the C1
/// control of the same number, as the platform's own conversion does.
std::string ansiToUtf8(std::string_view ansi);

/// UTF-8 to Windows-1252; characters the code page lacks become '?'.
std::string utf8ToAnsi(std::string_view utf8);

} // namespace platform
