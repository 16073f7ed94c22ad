// The schema values keep their text, and refuse a text outside their lexical form.
#include "assignment_api/XSValues.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

namespace {

using namespace assignment;

struct LexicalCase {
    const char* text;
    bool valid;
};

// A valid text must come back from text() character for character, so a value that normalised
// "00012.3400" to "12.34" would fail here. An invalid one must throw EConvertError, and the text
// is streamed into that failure to show which row broke.
template <class Value>
void expectForm(const std::vector<LexicalCase>& cases) {
    for (const auto& c : cases) {
        if (c.valid) {
            EXPECT_EQ(Value::fromXS(c.text).text(), c.text);
        } else {
            EXPECT_THROW(Value::fromXS(c.text), platform::EConvertError) << c.text;
        }
    }
}

// Digits are needed on at least one side of the point, so "+.5" and "7." pass while "." and "-"
// fail. One leading sign is allowed; exponents, blanks and NaN are refused.
TEST(LexicalValues, Decimal) {
    expectForm<TXSDecimal>({{"0", true},
                            {"-1.50", true},
                            {"+.5", true},
                            {"7.", true},
                            {"00012.3400", true},
                            {"", false},
                            {".", false},
                            {"-", false},
                            {"1e5", false},
                            {"1.2.3", false},
                            {" 1", false},
                            {"+-1", false},
                            {"NaN", false}});
}

// The calendar is checked as well as the shape: 2000 is divisible by 400 and has a 29 February,
// 1900 is not and has none. A year has at least four digits and may not be padded beyond four, so
// "12024" passes and "02024" fails. Zone offsets end at 14:00, which makes "+14:30" too large.
TEST(LexicalValues, Date) {
    expectForm<TXSDate>({{"2024-02-29", true},
                         {"2000-02-29", true},
                         {"-0044-03-15", true},
                         {"12024-01-01", true},
                         {"2024-01-01Z", true},
                         {"2024-01-01-14:00", true},
                         {"2024-01-01+05:30", true},
                         {"1900-02-29", false},
                         {"2024-04-31", false},
                         {"2024-13-01", false},
                         {"2024-00-10", false},
                         {"0000-01-01", false},
                         {"02024-01-01", false},
                         {"24-01-01", false},
                         {"2024-1-01", false},
                         {"2024-01-01+14:30", false},
                         {"2024-01-01T00:00:00", false},
                         {"2024-01-01 ", false}});
}

TEST(LexicalValues, TimeAndDateTime) {
    // Hour 24 stands for the end of the day, so it is accepted with zero minutes, seconds and
    // fraction: "24:00:00.000" passes, "24:00:00.1" does not. A point must be followed by a digit.
    expectForm<TXSTime>({{"00:00:00", true},
                         {"23:59:59.999999999999", true},
                         {"24:00:00", true},
                         {"24:00:00.000", true},
                         {"08:30:00-05:00", true},
                         {"24:00:00.1", false},
                         {"23:60:00", false},
                         {"23:00:60", false},
                         {"8:30:00", false},
                         {"08:30", false},
                         {"08:30:00.", false}});
    // Both halves are required around a capital T, and the date half keeps its calendar check, so
    // 30 February fails even with a good time.
    expectForm<TXSDateTime>({{"2024-03-01T08:30:00", true},
                             {"2024-03-01T08:30:00.5Z", true},
                             {"2024-03-01", false},
                             {"2024-03-01T", false},
                             {"2024-03-01t08:30:00", false},
                             {"2024-02-30T00:00:00", false}});
}

TEST(LexicalValues, NullUntilSet) {
    EXPECT_TRUE(TXSDate().isNull());
    EXPECT_FALSE(TXSDate::fromXS("2024-01-01").isNull());
}

TEST(Base64Binary, KeepsItsTextAndDecodesAllLengths) {
    // Lengths 0 to 4 cover each padding case: one byte left over ends in "==", two end in "=", and
    // a full group of three has no padding.
    for (const std::string plain : {"", "a", "ab", "abc", "abcd", "\xff\x00\x10"}) {
        const std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
        EXPECT_EQ(TBase64Binary::fromXS(TBase64Binary::fromBytes(bytes).text()).bytes(), bytes);
    }
    EXPECT_EQ(TBase64Binary::fromBytes({'a', 'b'}).text(), "YWI=");
    const auto wrapped = TBase64Binary::fromXS("YW\r\nJj\n");
    // The line breaks stay in the text but are skipped in decoding, which sees "YWJj", the three
    // bytes of "abc".
    EXPECT_EQ(wrapped.text(), "YW\r\nJj\n");
    EXPECT_EQ(wrapped.bytes(), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
}

} // namespace
