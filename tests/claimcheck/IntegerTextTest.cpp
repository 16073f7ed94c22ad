/*
 * Pins down which texts count as a whole number. TryStrToInt reports a refusal as an empty
 * optional, while StrToInt throws an EConvertError that quotes the text.
 */
#include "claimcheck/IntegerText.h"

#include "platform/core/Errors.h"

#include <gtest/gtest.h>

namespace {

using claimcheck::StrToInt;
using claimcheck::TryStrToInt;

TEST(IntegerText, ConvertsWholeNumbersOnly) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // Leading blanks, a sign and leading zeros are accepted; a leading tab or a trailing blank is
    // not. The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not
    // fit an int.
    const Case cases[] = {
        {"0", 0},
        {"5", 5},
        {"00042", 42},
        {"  7", 7},
        {"+3", 3},
        {"-3", -3},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {"7 ", std::nullopt},
        {"1 2", std::nullopt},
        {"1.5", std::nullopt},
        {"abc", std::nullopt},
        {"\t7", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TryStrToInt(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(IntegerText, FailureNamesTheText) {
    EXPECT_EQ(StrToInt("99999"), 99999);
    try {
        StrToInt("1 5");
        FAIL();
    } catch (const platform::EConvertError& error) {
        EXPECT_STREQ(error.what(), "'1 5' is not a valid integer value");
    }
}

} // namespace
