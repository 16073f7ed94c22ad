/*
 * Fixes which texts count as whole numbers: tryStrToInt answers a bad one with an empty optional,
 * while strToInt throws an EConvertError that quotes it.
 */
#include "platform/locale/IntegerText.h"

#include "platform/core/Errors.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace {

TEST(IntegerText, WholeNumbers) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // Blanks may lead but not trail, and a sign needs a digit after it. 2147483648 is one above
    // INT_MAX and must give no value instead of wrapping to a negative one.
    const Case cases[] = {
        {"0", 0},
        {"07", 7},
        {"  12", 12},
        {"+5", 5},
        {"-5", -5},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"12 ", std::nullopt},
        {"1 2", std::nullopt},
        {"1x", std::nullopt},
        {"$1F", std::nullopt},
        {"\t3", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::tryStrToInt(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(IntegerText, AFailedConversionSaysWhichText) {
    EXPECT_EQ(platform::strToInt(" 42"), 42);
    try {
        // The text goes in as one ANSI byte, B2, and the message returns it as the UTF-8 pair C2
        // B2.
        platform::strToInt("4\xB2");
        FAIL() << "no failure";
    } catch (const platform::EConvertError& error) {
        EXPECT_STREQ(error.what(), "'4\xC2\xB2' is not a valid integer value");
    }
}

} // namespace
