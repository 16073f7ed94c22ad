// The password scrambler of the settings file.
//
// The password is never stored as typed: its bytes go through a small keyed stream scrambler
// and the result is written as decimal numbers, each closed by ";". This is obfuscation against
// a glance at the file, not encryption; the file's owner-only mode is what protects it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace claimcheck {

/// Scrambles `bytes` with a running 16-bit key that starts at `startKey` and is fed back with
/// every scrambled byte. The result is as long as the input.
std::string ScrambleBytes(std::string_view bytes, std::uint16_t startKey, std::uint16_t multiplier,
                          std::uint16_t increment);

/// The inverse of ScrambleBytes for the same three values.
std::string UnscrambleBytes(std::string_view bytes, std::uint16_t startKey,
                            std::uint16_t multiplier, std::uint16_t increment);

/// The stored form of a password (its ANSI bytes): each scrambled byte in decimal followed by
/// ";", with the build's scrambler values. The empty password gives the empty text.
std::string EncodePassword(std::string_view password);

/// The password (ANSI bytes) of a stored form. Each piece before a ";" must be a whole number,
/// of which the low 8 bits count; text after the last ";" is ignored. Throws
/// platform::EConvertError for a piece that is not a whole number.
std::string DecodePassword(std::string_view stored);

} // namespace claimcheck
