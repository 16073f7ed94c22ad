#include "platform/core/AnsiCase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AnsiCase, EqualsIgnoringAsciiCase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"", "", true},
        {"Result", "rESULT", true},
        {"report.RPF", "REPORT.rpf", true},
        {"true", "true ", false},
        {"true", "tru", false},
        {"a1-_.z", "A1-_.Z", true},
        // Only ASCII letters fold: the accented Windows-1252 letters, and the punctuation that
        // lies 32 apart from a letter, stay as they are.
        {"\xC0", "\xE0", false},
        {"@", "`", false},
        {"[", "{", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(platform::equalsIgnoringAsciiCase(c.a, c.b), c.equal);
        EXPECT_EQ(platform::equalsIgnoringAsciiCase(c.b, c.a), c.equal);
    }
}

} // namespace
