// Letter case of Windows-1252 text, as the platform's text functions treat it: upper-casing
// touches only the ASCII letters; case-insensitive comparison folds every letter the code page
// has in both cases (ASCII, the accented Latin letters, Š, Œ, Ž and Ÿ).
#pragma once

#include <string>
#include <string_view>

namespace platform {

char upperAscii(char c);
std::string upperAscii(std::string_view text);

/// True when `a` and `b` differ at most in the case of ASCII letters, as names from protocols,
/// archives and printer lists are compared; every other byte must match as it is.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

/// `text` with every letter that has a lower-case form turned into it; two texts that differ
/// only in case fold to the same text.
std::string foldAnsiCase(std::string_view text);

} // namespace platform
