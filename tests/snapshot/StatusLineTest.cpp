/*
 * Runs a table of format strings against one fixed set of run values. EXPECT_EQ does not stop the
 * loop, so one run reports each failing row, named by its format.
 */
#include "snapshot/StatusLine.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusLine, ReplacesEachPercentCode) {
    snapshot::TRunValues run;
    run.currentCopy = 2;
    run.copies = 3;
    run.deviceName = "Laser";
    run.deviceDriver = "PCL";
    run.devicePort = "LPT1:";
    run.firstPage = 4;
    run.lastPage = 9;
    run.currentPage = 5;
    // Indexes 0 and 1 exist while 2 and 9 lie past the end, so "%0 %1 %2 %9" keeps just its three
    // spaces there: "zero one" and two blanks.
    run.statusTexts = {"zero", "one"};
    struct Case {
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {snapshot::kDefaultStatusFormat.data(), "Printing page 5"},
        {"%P%p", "55"},
        {"copy %c of %S", "copy 2 of 3"},
        {"%d/%R/%t", "Laser/PCL/LPT1:"},
        {"pages %F-%l", "pages 4-9"},
        {"a%Nb%nc", "a\rb\rc"},
        {"%0 %1 %2 %9", "zero one  "},
        {"100%%", "100%"},
        {"%%p", "%p"},
        {"%x %? %-", "<ERROR-%X> <ERROR-%?> <ERROR-%->"},
        {"%\xE9", "<ERROR-%\xE9>"},
        {"ends in %", "ends in %"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(snapshot::FormatStatusLine(c.format, run), c.expected) << c.format;
    }
}

} // namespace
