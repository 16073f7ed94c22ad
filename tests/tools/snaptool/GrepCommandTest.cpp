// snaptool grep: the texts pages draw, found as grep finds lines, with grep's exit statuses.
#include "tests/snapshot/FiledSnapshot.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testing_support::ProgramResult;

/// Pages of 4 × 2 inches, each drawing its texts a fifth of an inch below each other.
std::vector<unsigned char> snapshotOf(const std::vector<std::vector<std::string>>& pages) {
    return testing_support::filedSnapshot({.pageWidth = 4, .pageHeight = 2},
                                          static_cast<int>(pages.size()),
                                          [&pages](snapshot::TReportFiler& filer, int page) {
                                              // `y` starts anew on each page and is raised before
                                              // use, so the first text is at 0.5 inch and the
                                              // second at 0.7. Eight texts fit on the page, the
                                              // last at 1.9 of its 2 inches.
                                              double y = 0.3;
                                              for (const std::string& text : pages.at(page - 1)) {
                                                  filer.SetLineY(y += 0.2);
                                                  filer.TextFromLeft(text, 0.25);
                                              }
                                          });
}

TEST(SnaptoolGrep, FindsTheTextsPagesDrawWithGrepsOptionsAndStatuses) {
    const testing_support::TempDir dir;
    std::filesystem::create_directories(dir.path() / "archive" / "old");
    // The two spellings of "claim" are on different pages, so the cases can tell -i from a plain
    // search and also check the page number printed.
    const std::string a =
        dir.write("archive/a.VFP", snapshotOf({{"Claim 4711", "Total 1.00"}, {"claim closed"}}))
            .string();
    const std::string b =
        dir.write("archive/b.VFP", snapshotOf({{"Adjuster: Kim"}, {"Total 1x00", "a|b"}})).string();
    const std::string c = dir.write("archive/old/c.VFP", snapshotOf({{"Claim 0815"}})).string();
    const std::string missing = (dir.path() / "archive" / "none.VFP").string();
    const std::string folder = (dir.path() / "archive").string();
    // The path appears twice: first as the input that failed, then within the message of the
    // failed open.
    const std::string cannotOpen =
        "snaptool: " + missing + ": Error initializing input stream \"" + missing + "\"\n";

    // The number after the path is the page, not a line. "start" and "end" count from 0 with the
    // end excluded: in "Claim 4711" the "47" takes places 6 and 7, giving 6 and 8. After -e, "-x"
    // is a pattern that matches nothing, so the status is 1; taken as an unknown option it would
    // give 2.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"Claim", a, b}, 0, a + ":1:Claim 4711\n", ""},
        {{"-i", "claim", folder}, 0, a + ":1:Claim 4711\n" + a + ":2:claim closed\n", ""},
        {{"-r", "-i", "CLAIM", folder},
         0,
         a + ":1:Claim 4711\n" + a + ":2:claim closed\n" + c + ":1:Claim 0815\n",
         ""},
        {{"-ri", "claim 0", folder}, 0, c + ":1:Claim 0815\n", ""},
        {{"nothing like it", a, b}, 1, "", ""},
        // A basic expression's "." is any character, -F's a dot.
        {{"Total 1.00", a, b}, 0, a + ":1:Total 1.00\n" + b + ":2:Total 1x00\n", ""},
        {{"-F", "Total 1.00", a, b}, 0, a + ":1:Total 1.00\n", ""},
        // "|" is itself in a basic expression, an alternative in an extended one.
        {{"a|b", a, b}, 0, b + ":2:a|b\n", ""},
        {{"-E", "Kim|0815", a, b, c}, 0, b + ":1:Adjuster: Kim\n" + c + ":1:Claim 0815\n", ""},
        {{"-E", "^[0-9]+$", a}, 1, "", ""},
        {{"-l", "-i", "claim", a, b, c}, 0, a + "\n" + c + "\n", ""},
        {{"-c", "-i", "claim", a, b, c}, 0, a + ":2\n" + b + ":0\n" + c + ":1\n", ""},
        {{"--json", "47", a},
         0,
         R"({"file":")" + a + R"(","page":1,"text":"Claim 4711","start":6,"end":8})" + "\n",
         ""},
        {{"-e", "-x", a}, 1, "", ""},
        // An input that cannot be read is an error even when others match.
        {{"Claim", a, missing}, 2, a + ":1:Claim 4711\n", cannotOpen},
        {{"nothing like it", missing}, 2, "", cannotOpen},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        // Two workers share the inputs, yet the exact comparison of stdout requires the matches in
        // the order of inputs and pages.
        std::vector<std::string> args{"grep", "-j", "2"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const ProgramResult result = testing_support::runProgram(SNAPTOOL_PATH, args);
        EXPECT_EQ(result.exitCode, row.status) << result.err;
        EXPECT_EQ(result.out, row.out);
        EXPECT_EQ(result.err, row.err);
    }

    // Each of these is refused before any search: no pattern, no input, options that exclude each
    // other, an expression that does not compile, a shard number not below its count, and an
    // option that grep has but this verb does not take.
    const std::vector<std::string> unusable[] = {
        {"grep"},
        {"grep", "Claim"},
        {"grep", "-F", "-E", "Claim", a},
        {"grep", "-l", "-c", "Claim", a},
        {"grep", "--json", "-l", "Claim", a},
        {"grep", "-E", "(unclosed", a},
        {"grep", "--shard", "2/2", "Claim", a},
        {"grep", "-q", "Claim", a},
    };
    for (const auto& args : unusable) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ProgramResult result = testing_support::runProgram(SNAPTOOL_PATH, args);
        EXPECT_EQ(result.exitCode, 2);
        // stdout stays empty, so a script that reads it cannot take a message for a match.
        EXPECT_TRUE(result.out.empty());
        // Only the prefix is checked, so the wording of these messages may change without breaking
        // the test.
        EXPECT_TRUE(result.firstErrorLine().starts_with("snaptool: ")) << result.err;
    }
}

} // namespace
