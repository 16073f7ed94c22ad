#include "platform/core/TextCodec.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCodec, ConvertsWindows1252BothWays) {
    struct Case {
        std::string ansi;
        std::string utf8;
    };
    const Case cases[] = {
        {"Plain", "Plain"},
        {"\x80", "\xE2\x82\xAC"},   // euro sign
        {"Caf\xE9", "Caf\xC3\xA9"}, // Latin-1 range
        {"\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
        {"\x81", "\xC2\x81"}, // undefined in the code page: C1 control
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ansiToUtf8(c.ansi), c.utf8);
        EXPECT_EQ(platform::utf8ToAnsi(c.utf8), c.ansi);
    }
    EXPECT_EQ(platform::utf8ToAnsi("\xE4\xB8\xAD"), "?"); // not in the code page
    EXPECT_EQ(platform::utf8ToAnsi("\xC3"), "?");         // cut short
}

} // namespace
