// The text of an INI file: reading a value and rewriting one, with the private-profile rules.
//
// Section header lines hold the section name in square brackets; the lines below them until the
// next header are "key=value" lines. Section and key names are compared without regard to case
// (Windows-1252 letters included) and with surrounding blanks removed; the first matching
// section and the first matching key count. A value read loses its surrounding blanks and, when
// it is enclosed in a matching pair of double or single quotes, that pair. Nothing else in a
// value is special: ";" in the middle of a value belongs to it. Lines whose first non-blank
// character is ";" are comments.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The value of `key` in `section` of the INI text, or nothing when the text has no such key.
std::optional<std::string> readIniValue(std::string_view text, std::string_view section,
                                        std::string_view key);

/// Whether a section name, key name and value can be written so that they read back as they are
/// meant: names not empty after trimming, no line breaks anywhere, no "]" in a section name, no
/// "=" in a key name and no key name that reads as a header or a comment.
bool isWritableIniEntry(std::string_view section, std::string_view key, std::string_view value);

/// The INI text with `key` in `section` set to `value`: the key's line is rewritten in place,
/// a missing key is added after the last entry of its section and a missing section is added at
/// the end. Every other line, comments and order included, stays as it was; the line ending the
/// text already uses is kept (a new text gets "\n"). The entry must be writable
/// (isWritableIniEntry).
std::string writeIniValue(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view value);

} // namespace platform
