/*
 * Checks the byte scrambler and the stored password form built on it. One test pins the scrambler
 * to numbers worked by hand with explicit keys; the others work out what they expect through
 * buildScramble() and buildUnscramble(), so they hold for whatever constants the build supplies.
 * The password tests then cover the text layer: decimal bytes closed by semicolons, and what
 * decoding accepts, cuts down or refuses.
 */
#include "claimcheck/Crypt32.h"

#include "BuildConstants.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace claimcheck;
using valmor::build::ScramblerIncrement;
using valmor::build::ScramblerMultiplier;
using valmor::build::ScramblerStartKey;

// 512 bytes: 0 to 255 upwards, then 255 to 0 downwards, so each value occurs twice, zero bytes are
// included and 255 stands next to itself.
std::string allByteValues() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    for (int i = 255; i >= 0; --i) {
        bytes += static_cast<char>(i);
    }
    return bytes;
}

std::string buildScramble(const std::string& bytes) {
    return ScrambleBytes(bytes, ScramblerStartKey, ScramblerMultiplier, ScramblerIncrement);
}

std::string buildUnscramble(const std::string& bytes) {
    return UnscrambleBytes(bytes, ScramblerStartKey, ScramblerMultiplier, ScramblerIncrement);
}

TEST(Scrambler, MatchesKeySequenceWorkedByHand) {
    // Start key 1955 = 0x07A3, multiplier 52845, increment 22719; input 'A' 'B' 0.
    //   'A' 0x41 ^ 0x07 = 0x46 (70);  k = ((1955 + 70) * 52845 + 22719) mod 65536 = 13556 = 0x34F4
    //   'B' 0x42 ^ 0x34 = 0x76 (118); k = ((13556 + 118) * 52845 + 22719) mod 65536 = 25313 =
    //   0x62E1 0x00 ^ 0x62 = 0x62 (98)
    const std::string plain("AB\0", 3);
    // The plain text was given its length of 3 so that its zero byte counts. The scrambled form
    // has no zero byte, so a plain literal can spell it below.
    const std::string scrambled = ScrambleBytes(plain, 1955, 52845, 22719);
    EXPECT_EQ(scrambled, std::string("\x46\x76\x62"));
    EXPECT_EQ(UnscrambleBytes(scrambled, 1955, 52845, 22719), plain);
}

TEST(Scrambler, EveryByteValueSurvivesARoundTripUnderAnyKeys) {
    struct Keys {
        std::uint16_t start, multiplier, increment;
    };
    // All-zero keys keep the key at 0, so the output equals the input; the 0xFFFF row makes the
    // 16-bit arithmetic wrap; {1, 2, 3} starts with a high byte of 0, which leaves the first byte
    // unchanged.
    const Keys keys[] = {{ScramblerStartKey, ScramblerMultiplier, ScramblerIncrement},
                         {0, 0, 0},
                         {0xFFFF, 0xFFFF, 0xFFFF},
                         {1, 2, 3}};
    const std::string bytes = allByteValues();
    for (const Keys& k : keys) {
        const std::string scrambled = ScrambleBytes(bytes, k.start, k.multiplier, k.increment);
        ASSERT_EQ(scrambled.size(), bytes.size());
        EXPECT_EQ(UnscrambleBytes(scrambled, k.start, k.multiplier, k.increment), bytes)
            << k.start << " " << k.multiplier << " " << k.increment;
    }
    EXPECT_EQ(ScrambleBytes("", 1, 2, 3), "");
}

TEST(Scrambler, FeedsTheScrambledByteBackIntoTheKey) {
    // With feedback, changing one byte changes every byte after it.
    const std::string a = buildScramble("password");
    const std::string b = buildScramble("Password");
    ASSERT_EQ(a.size(), b.size());
    // This rests on the build's multiplier: with 0 the key would be just the increment after the
    // first byte, and bytes 1 to 7 would come out equal.
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NE(a[i], b[i]) << i;
    }
}

TEST(Password, StoredFormIsTheDecimalScrambledBytesEachClosedBySemicolon) {
    EXPECT_EQ(EncodePassword(""), "");
    const std::string scrambled = buildScramble("AB");
    // Going through unsigned char keeps bytes of 128 and more from printing as negative numbers
    // where char is signed. The scrambled bytes 70 and 118, for example, are stored as "70;118;".
    const std::string expected = std::to_string(static_cast<unsigned char>(scrambled[0])) + ";" +
                                 std::to_string(static_cast<unsigned char>(scrambled[1])) + ";";
    EXPECT_EQ(EncodePassword("AB"), expected);
}

TEST(Password, LongAndBinaryPasswordsSurviveEncodeAndDecode) {
    // The characters run from '!' (33) to 'z' (122) and repeat after 90. Each byte takes two to
    // four characters once stored, so this password becomes 600 to 1200 characters long.
    std::string long300;
    for (int i = 0; i < 300; ++i) {
        long300 += static_cast<char>('!' + i % 90);
    }
    for (const std::string& password : {std::string(), long300, allByteValues()}) {
        EXPECT_EQ(DecodePassword(EncodePassword(password)), password);
    }
}

TEST(Password, DecodeTakesLowBitsOfEachPieceAndIgnoresTheTail) {
    struct Case {
        const char* stored;
        std::string scrambled;
    };
    // `scrambled` holds the bytes the pieces stand for before unscrambling. A piece keeps its low
    // eight bits: 300 gives 0x2C and -1 gives 0xFF.
    const Case cases[] = {
        {"", ""},
        {"7;200", "\x07"}, // after the last ";" nothing counts
        {"7;200;0;", std::string("\x07\xC8\0", 3)},
        {"300;", "\x2C"}, // 300 = 0x12C
        {"-1;", "\xFF"},
        {"  9;+10;", "\x09\x0A"}, // leading blanks and a sign are part of a whole number
        {"abc", ""},              // no ";" at all
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodePassword(c.stored), buildUnscramble(c.scrambled)) << c.stored;
    }
}

TEST(Password, PieceThatIsNotAWholeNumberFailsWithThePiece) {
    struct Case {
        const char* stored;
        const char* message;
    };
    // One bad piece fails the whole password, even after a good one such as the 7. Leading blanks
    // are accepted but trailing ones are not, and 99999999999 is beyond a 32-bit int.
    const Case cases[] = {
        {"7;;", "'' is not a valid integer value"},
        {"7;x;", "'x' is not a valid integer value"},
        {" ;", "' ' is not a valid integer value"},
        {"1 2;", "'1 2' is not a valid integer value"},
        {"7 ;", "'7 ' is not a valid integer value"},
        {"99999999999;", "'99999999999' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        try {
            // A call that does not throw is noted without leaving the loop, so the remaining cases
            // still run.
            DecodePassword(c.stored);
            ADD_FAILURE() << "no failure for " << c.stored;
        } catch (const platform::EConvertError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

} // namespace
