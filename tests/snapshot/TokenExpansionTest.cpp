#include "snapshot/TokenExpansion.h"

#include "platform/core/AnsiCase.h"
#include "platform/core/Errors.h"
#include "snapshot/Macros.h"
#include "snapshot/RPDefine.h"
#include "snapshot/VariableTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using snapshot::ExpandTokens;
using snapshot::TRunValues;
using snapshot::TVariableTable;

std::string macro(const std::string& digits) {
    return "\xFD$RPCM" + digits;
}
std::string variable(const std::string& name) {
    return "\xFD$RPCV\xFC" + name + "\xFB";
}

TRunValues pageTwoOfSeven() {
    TRunValues run;
    run.startTime = {2024, 3, 5, 14, 7, 9, 0};
    run.formatSettings = platform::enUsFormatSettings();
    run.firstPage = 3;
    run.lastPage = 6;
    run.pageCount = 7;
    run.currentPage = 2;
    run.pageNumberOffset = 10;
    run.macroTexts = {"Acme Claims", variable("Adjuster"), "",
                      "\xFC"
                      "Amount\xFB",
                      "CM11"};
    return run;
}

TEST(MacroText, EveryNumber) {
    struct Case {
        int number;
        const char* expected;
    };
    const Case cases[] = {
        {0, "3/5/2024"},
        {1, "Tuesday, March 5, 2024"},
        {2, "03/05/24"},
        {3, "05/03/24"},
        {4, "2:07 PM"},
        {5, "2:07:09 PM"},
        {6, "02:07 PM"},
        {7, "14:07"},
        {8, "3"},
        {9, "6"},
        {10, "7"},
        {11, "2"},
        {12, "12"},
        {13, "Render"},
        {14, "Render"},
        {15, "Render"},
        {16, "Acme Claims"},
        {18, ""},
        {19, "\xFC"
             "Amount\xFB"},
        {21, ""},
        {35, ""},
        {36, ""},
        {99, ""},
        {100, ""},
        {255, ""},
    };
    const TRunValues run = pageTwoOfSeven();
    for (const Case& c : cases) {
        EXPECT_EQ(snapshot::MacroText(c.number, run), c.expected) << c.number;
    }
}

TEST(MacroText, DeviceNamesOfTheRun) {
    TRunValues run;
    run.deviceName = "Office";
    run.deviceDriver = "Laser 4000 PS";
    run.devicePort = "ipp://printhost/printers/office";
    EXPECT_EQ(snapshot::MacroText(13, run), "Office");
    EXPECT_EQ(snapshot::MacroText(14, run), "Laser 4000 PS");
    EXPECT_EQ(snapshot::MacroText(15, run), "ipp://printhost/printers/office");
}

TEST(VariableTable, NamesIgnoreAnsiCase) {
    TVariableTable table;
    table.SetVariable("Claim", "1");
    table.SetVariable("CLAIM", "2");
    table.SetVariable("\xC4rger\x8A", "umlaut"); // Ärger + Š
    table.SetVariable("\xD7", "times");          // × has no lower-case form
    EXPECT_EQ(table.size(), 3U);
    EXPECT_EQ(table.GetVariable("claim"), "2");
    EXPECT_EQ(table.GetVariable("\xE4RGER\x9A"), "umlaut");
    EXPECT_EQ(table.GetVariable("\xF7"), "") << "÷ is not the lower case of ×";
    EXPECT_EQ(table.GetVariable("\xD7"), "times");
    EXPECT_EQ(table.GetVariable("unknown"), "");
    EXPECT_EQ(platform::foldAnsiCase("Z\xC0\xDE\xDF\x8C\x8E\x9F"), "z\xE0\xFE\xDF\x9C\x9E\xFF");
}

class ExpandTokensTest : public ::testing::Test {
protected:
    TVariableTable variables;
    TRunValues run = pageTwoOfSeven();

    std::string expand(const std::string& text) { return ExpandTokens(text, variables, run); }
};

TEST_F(ExpandTokensTest, ReplacesTokens) {
    variables.SetVariable("Amount", "$120.00");
    variables.SetVariable("Adjuster", "J. Doe");
    variables.SetVariable("", "(no name)");
    variables.SetVariable("First", "x" + variable("Second"));
    variables.SetVariable("Second", "y" + variable("THIRD"));
    variables.SetVariable("Third", "z");
    variables.SetVariable("PageRef", macro("11"));
    variables.SetVariable("HalfMarker", "\xFD$RP");
    variables.SetVariable("TailOfMarker", "V\xFC"
                                          "Amount\xFB");
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"Page " + macro("11") + " of " + macro("10"), "Page 2 of 7"},
        {macro("11") + macro("11") + variable("amount") + variable("Amount"), "22$120.00$120.00"},
        {"Total: " + variable("AMOUNT"), "Total: $120.00"},
        // without its end byte the token takes the rest of the text as the name
        {"Total: \xFD$RPCV\xFC"
         "Amount",
         "Total: $120.00"},
        {"Total: \xFD$RPCV\xFC"
         "Amount due",
         "Total: "},
        {variable("Nobody") + "!", "!"},
        {variable("First"), "xyz"},
        {variable("PageRef"), "2"},
        {macro("17"), "J. Doe"},
        // a token put together from a value and the text after it is expanded by a later pass
        {variable("HalfMarker") + "CM10", "7"},
        {"\xFD$RP" + macro("20"), "2"},
        {"\xFD$RPC" + variable("TailOfMarker"), "$120.00"},
        // within a pass the macro goes first, so here it completes the variable token
        {"\xFD$RPCV" + macro("19"), "$120.00"},
        // a marker not followed by 0xFC loses itself and one byte, and stands for the empty name
        {"a\xFD$RPCVqb", "a(no name)b"},
        {"a\xFD$RPCV", "a(no name)"},
        {"a\xFD$RPCV\xFC", "a(no name)"},
        {"a" + variable("") + "b", "a(no name)b"},
        // digits are read the way the platform reads a whole number
        {macro(" 8"), "3"},
        {macro("-1"), ""},
        {"cut " + macro("9").substr(0, 7), "cut 6"},
        {"\xFD$RPC"
         "X \xFD"
         "RPCM11 $RPCV",
         "\xFD$RPC"
         "X \xFD"
         "RPCM11 $RPCV"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(expand(c.text), c.expected) << c.text;
    }
}

TEST_F(ExpandTokensTest, MacroDigitsThatAreNoNumberFail) {
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"Page " + macro("x1"), "'x1' is not a valid integer value"},
        {macro("1 "), "'1 ' is not a valid integer value"},
        {"at the end " + macro(""), "'' is not a valid integer value"},
        {variable("Bad"), "'?!' is not a valid integer value"},
    };
    variables.SetVariable("Bad", macro("?!"));
    for (const Case& c : cases) {
        try {
            expand(c.text);
            ADD_FAILURE() << "no failure for " << c.text;
        } catch (const platform::EConvertError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// The longest text the format stores, every token standing for the longest text it can.
TEST_F(ExpandTokensTest, TextsAtTheFormatsLimitsExpandWhole) {
    struct Case {
        const char* name;
        std::string token;  // repeated to fill the text
        std::string stands; // what each token is replaced by
    };
    const std::string value(snapshot::kMaxVariableSlot, 'v');
    // A printer port or PDF path far longer than a variable value.
    run.devicePort = "/srv/claims/" + std::string(300, 'p') + ".pdf";
    variables.SetVariable("x", value);
    variables.SetVariable("", value);
    const Case cases[] = {
        {"variables with one-letter names", variable("x"), value},
        {"variable markers without a name", "\xFD$RPCVq", value},
        {"macros naming the output port", macro("15"), run.devicePort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t tokens = snapshot::kMaxStringLength / c.token.size();
        const std::string rest(snapshot::kMaxStringLength - tokens * c.token.size(), '.');
        std::string text;
        std::string expected;
        for (std::size_t i = 0; i < tokens; ++i) {
            text += c.token;
            expected += c.stands;
        }
        text += rest;
        expected += rest;
        ASSERT_EQ(text.size(), static_cast<std::size_t>(snapshot::kMaxStringLength));
        const std::string expanded = expand(text);
        EXPECT_EQ(expanded.size(), expected.size());
        EXPECT_TRUE(expanded == expected)
            << "tokens left: " << (expanded.find('\xFD') != std::string::npos);
    }
    // The first case: 1,820 tokens of 9 bytes and 3 bytes more, each token standing for 128.
    EXPECT_EQ(snapshot::kMaxStringLength / variable("x").size(), 1820U);
}

// A value or macro text that leads to itself, or grows the text beyond what any stored text can
// reach, fails the text whole.
TEST_F(ExpandTokensTest, SelfReferenceFailsAtTheBound) {
    // A value that is its own token changes nothing and would loop for ever.
    variables.SetVariable("Loop", variable("loop"));
    // One that grows by a byte a pass runs out of passes.
    variables.SetVariable("Grow", "a" + variable("Grow"));
    // Two variables naming each other, each pass expands one of them.
    variables.SetVariable("Ping", "1" + variable("Pong"));
    variables.SetVariable("Pong", "0" + variable("Ping"));
    // One that grows fast runs into the length bound first.
    variables.SetVariable("Wide",
                          variable("Wide") + std::string(snapshot::kMaxVariableSlot - 10, 'b'));
    // Each of a value's tokens doubles the text: no loop, but far past any stored text.
    for (int depth = 0; depth < 20; ++depth) {
        variables.SetVariable("d" + std::to_string(depth),
                              variable("d" + std::to_string(depth + 1)) +
                                  variable("d" + std::to_string(depth + 1)));
    }
    variables.SetVariable("d20", std::string(snapshot::kMaxVariableSlot, 'd'));
    // A macro text holding its own token.
    run.macroTexts = {"m" + macro("16")};
    const std::string cases[] = {
        "<" + variable("Loop") + ">",
        variable("Grow"),
        variable("Ping"),
        variable("Wide"),
        variable("d0"),
        macro("16"),
    };
    for (const std::string& text : cases) {
        try {
            const std::string expanded = expand(text);
            ADD_FAILURE() << "no failure for " << text << ", " << expanded.size() << " bytes";
        } catch (const platform::EReportError& error) {
            EXPECT_STREQ(error.what(), "Token expansion out of range in report file.") << text;
        }
    }
    // Values holding tokens of their own come out whole within the bounds.
    variables.SetVariable("d15", std::string(snapshot::kMaxVariableSlot, 'd'));
    EXPECT_EQ(expand(variable("d10")), std::string(32 * snapshot::kMaxVariableSlot, 'd'));
}

TEST_F(ExpandTokensTest, SmallerBoundsAreHonouredTheSameWay) {
    variables.SetVariable("Five", "aaaaa");
    variables.SetVariable("Grow", "a" + variable("Grow"));
    variables.SetVariable("Wide", variable("Wide") + std::string(20, 'b'));
    const snapshot::TExpansionLimits limits{5, 64};
    std::string five;
    for (int i = 0; i < 5; ++i) {
        five += variable("Five");
    }
    // Five passes replace; a sixth that still finds a token fails.
    EXPECT_EQ(ExpandTokens(five, variables, run, limits), std::string(25, 'a'));
    EXPECT_THROW(ExpandTokens(five + variable("Five"), variables, run, limits),
                 platform::EReportError);
    EXPECT_THROW(ExpandTokens(variable("Grow"), variables, run, limits), platform::EReportError);
    // 72 bytes after the third pass.
    EXPECT_THROW(ExpandTokens(variable("Wide"), variables, run, limits), platform::EReportError);
    // A text without tokens is not expanded, whatever its length.
    const std::string longText(65, 'x');
    EXPECT_EQ(ExpandTokens(longText, variables, run, limits), longText);
}

} // namespace
