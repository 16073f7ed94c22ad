/*
 * Turns a password into a list of decimal numbers and back. EncodePassword scrambles the bytes and
 * then writes the numbers; DecodePassword reads the numbers and then unscrambles. Both take the
 * start key, multiplier and increment from the build constants, so a stored password can be read
 * only by a build with the same three values.
 */
#include "claimcheck/Crypt32.h"

#include "BuildConstants.h"
#include "platform/core/IntegerText.h"

namespace claimcheck {

namespace {

// Both directions feed the scrambled byte back into the key, so they walk the same keys.
// The arithmetic is done in 32 bits: a 16-bit product would overflow a promoted int.
std::uint16_t nextKey(std::uint16_t key, unsigned char scrambled, std::uint16_t multiplier,
                      std::uint16_t increment) {
    // The sum can reach 65790 and the product can pass 32 bits, but unsigned arithmetic wraps and
    // leaves the low 16 bits, the only ones kept, correct.
    const std::uint32_t sum = std::uint32_t{key} + scrambled;
    return static_cast<std::uint16_t>(sum * multiplier + increment);
}

unsigned char highByte(std::uint16_t key) {
    return static_cast<unsigned char>(key >> 8);
}

} // namespace

std::string ScrambleBytes(std::string_view bytes, std::uint16_t startKey, std::uint16_t multiplier,
                          std::uint16_t increment) {
    std::string out(bytes.size(), '\0');
    std::uint16_t key = startKey;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Only the high byte of the key masks the text: key 0x1234 turns 0x41 into 0x53, and 0x53
        // then goes into the next key.
        const auto c =
            static_cast<unsigned char>(static_cast<unsigned char>(bytes[i]) ^ highByte(key));
        out[i] = static_cast<char>(c);
        key = nextKey(key, c, multiplier, increment);
    }
    return out;
}

std::string UnscrambleBytes(std::string_view bytes, std::uint16_t startKey,
                            std::uint16_t multiplier, std::uint16_t increment) {
    std::string out(bytes.size(), '\0');
    std::uint16_t key = startKey;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        out[i] = static_cast<char>(c ^ highByte(key));
        // The key must be fed the scrambled byte, not the restored one, or it would leave the
        // sequence used for scrambling after the first byte.
        key = nextKey(key, c, multiplier, increment);
    }
    return out;
}

std::string EncodePassword(std::string_view password) {
    using namespace valmor::build;
    const std::string scrambled =
        ScrambleBytes(password, ScramblerStartKey, ScramblerMultiplier, ScramblerIncrement);
    std::string stored;
    // A byte needs at most three digits and the semicolon.
    stored.reserve(scrambled.size() * 4);
    for (const char c : scrambled) {
        // Without the cast, a byte above 127 would be written as a negative number where char is
        // signed. Bytes 65 and 200 give "65;200;".
        stored += std::to_string(static_cast<unsigned char>(c));
        stored += ';';
    }
    return stored;
}

std::string DecodePassword(std::string_view stored) {
    std::string scrambled;
    std::size_t pieceStart = 0;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == ';') {
            const int number = platform::strToInt(stored.substr(pieceStart, i - pieceStart));
            // Only the low 8 bits count, so 321 gives the same byte as 65.
            scrambled += static_cast<char>(static_cast<unsigned char>(number & 0xFF));
            pieceStart = i + 1;
        }
    }
    using namespace valmor::build;
    return UnscrambleBytes(scrambled, ScramblerStartKey, ScramblerMultiplier, ScramblerIncrement);
}

} // namespace claimcheck
