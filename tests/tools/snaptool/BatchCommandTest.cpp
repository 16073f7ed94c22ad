// The verbs on many inputs in one run: how the inputs are listed, how outputs are named, what a
// failing input does to the others, and runs that resume or share the work.
#include "tests/snapshot/FiledSnapshot.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramResult;

// Every test drives the built program as a process of its own, so it sees just what a script
// would: exit status, stdout and stderr. `input` becomes the program's stdin, which the cases with
// "--files-from -" read their list from.
ProgramResult snaptool(const std::vector<std::string>& args, const std::string& input = {}) {
    return testing_support::runProgram(SNAPTOOL_PATH, args, input);
}

/// A snapshot of one 2 × 1 inch page per text, each page drawing its text.
std::vector<unsigned char> snapshotOf(const std::vector<std::string>& pages) {
    // The callback gets page numbers that count from 1 while `pages` counts from 0, hence the
    // `page - 1`. The `at` throws if the two ever disagree, instead of drawing a wrong text.
    return testing_support::filedSnapshot({.pageWidth = 2, .pageHeight = 1},
                                          static_cast<int>(pages.size()),
                                          [&pages](snapshot::TReportFiler& filer, int page) {
                                              filer.SetLineY(0.5);
                                              filer.TextFromLeft(pages.at(page - 1), 0.25);
                                          });
}

/// `bytes` cut off in the middle of `text`: the page that draws it fails to read.
std::vector<unsigned char> cutAt(std::vector<unsigned char> bytes, const std::string& text) {
    // The first occurrence counts, so `text` must be in the bytes and must not turn up earlier in
    // them. A search without a match gives `end()`, from which the erase below could not step on.
    const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    // Two bytes of the text stay. For "Claim 1002" the length before it promises ten characters
    // but only "Cl" follows, so the reader runs out of data within the record rather than between
    // two records.
    bytes.erase(at + 2, bytes.end());
    return bytes;
}

/// `bytes` with the text record that draws `text` turned into an invalid code.
std::vector<unsigned char> withBadRecordAt(std::vector<unsigned char> bytes,
                                           const std::string& text) {
    // The match is the first character of the text, and the record starts 1 + 4 + 1 = 6 bytes
    // before it. Nothing is inserted or removed, so the other pages stay where they were and still
    // read well.
    const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    // Record code, f32 line position and the length byte come before the text.
    *(at - 6) = 0;
    return bytes;
}

/// The "file" of each line `info` printed, in order.
std::vector<std::string> filesInInfo(const std::string& out) {
    std::vector<std::string> files;
    std::istringstream lines(out);
    // `info` prints one JSON object per input, each on its own line, so the lines are parsed one
    // by one; the output as a whole is not a JSON document.
    for (std::string line; std::getline(lines, line);) {
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line));
        // A line that is no object does not end the loop. It adds an empty name to the list, so
        // the caller's comparison fails as well and the other names keep their places.
        EXPECT_TRUE(document.isObject()) << line;
        files.push_back(document.object()["file"].toString().toStdString());
    }
    return files;
}

/// The names of the files in `folder` (not its subfolders), sorted.
std::vector<std::string> namesIn(const fs::path& folder) {
    // The folder must exist, since the iterator throws otherwise; tests that empty "out" therefore
    // create it again before they look into it.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            names.push_back(entry.path().filename().string());
        }
    }
    // A directory iterator gives entries in no particular order, so expected lists can be compared
    // only after sorting.
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test a fresh tree: a folder "archive" with two snapshots, a file that is no input by
// its name, and a subfolder with a third snapshot, next to an empty "out". googletest builds a new
// fixture object per test, so a test may damage, add or re-date files without touching the others.
class SnaptoolBatch : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir.path() / "archive" / "2026");
        fs::create_directories(dir.path() / "out");
        // b is written before a, and the two extensions differ in case. A listing in order of
        // creation, or one that knows only one case, would not give the expected a, b.
        add("archive/b.VFP", {"Claim 1002"});
        add("archive/a.vfp", {"Claim 1001", "Claim 1001 page two"});
        // The content is a valid snapshot whatever its text says, so only the name keeps it out of
        // a folder's listing. With ".VPZ" in its middle it also catches a match that does not look
        // at the end of the name.
        add("archive/c.VPZ.notes.txt", {"not a snapshot"});
        add("archive/2026/d.VFP", {"Claim 2001"});
    }
    // Returns the full path as a string, the form in which the program takes it as an argument and
    // prints it back.
    std::string add(const std::string& name, const std::vector<std::string>& pages) {
        return dir.write(name, snapshotOf(pages)).string();
    }
    // Only builds the path and does not look at the disk, so it also serves for files that must be
    // missing.
    std::string at(const std::string& name) const { return (dir.path() / name).string(); }

    testing_support::TempDir dir;
};

TEST_F(SnaptoolBatch, ListsTheInputsOfFoldersAndListFiles) {
    const std::string a = at("archive/a.vfp");
    const std::string b = at("archive/b.VFP");
    const std::string d = at("archive/2026/d.VFP");
    dir.write("list.txt", b + "\n" + d + "\n");
    // Sorting applies within a folder, by path: with -r, "2026/d.VFP" comes before "a.vfp" because
    // '2' sorts before 'a'. Inputs named one by one keep the order of the command line or the
    // list, as b, d from the list file shows. The NULs are appended as characters, since a string
    // literal would end at them.
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        std::vector<std::string> files;
    } cases[] = {
        {"a folder: its snapshots, sorted", {at("archive")}, "", {a, b}},
        {"-r: and its subfolders'", {"-r", at("archive")}, "", {d, a, b}},
        {"files and a folder in order", {d, at("archive")}, "", {d, a, b}},
        {"a list file", {"--files-from", at("list.txt")}, "", {b, d}},
        {"the list on stdin", {"--files-from", "-"}, a + "\n" + d + "\n", {a, d}},
        {"NUL-separated, as find -print0",
         {"--files-from", "-", "-0"},
         d + '\0' + a + '\0',
         {d, a}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two workers may finish in any order, yet the lines must come out in the order of the
        // inputs, which the exact comparison below checks.
        std::vector<std::string> args{"info", "-j", "2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramResult result = snaptool(args, c.input);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(filesInInfo(result.out), c.files);
        EXPECT_EQ(result.err, "");
    }
}

// A name on this system may be any bytes; JSON must be UTF-8. Such a name is given by its bytes,
// so that a script can still open the file, and every line stays JSON.
TEST_F(SnaptoolBatch, AFileNameThatIsNotUtf8KeepsItsBytesInValidJson) {
    // The byte E9 opens a three-byte sequence in UTF-8, but a "t" follows it here, so the name
    // cannot be valid UTF-8. In the literal, each escape ends by itself because neither "t" nor
    // "." is a hex digit.
    const std::string latin1 = add("archive/claim-\xE9t\xE9.VFP", {"Claim 3001"});
    // Both verbs that print JSON are run, as each has to write the file's name.
    const std::vector<std::vector<std::string>> runs{
        {"info", at("archive")},
        {"grep", "--json", "Claim", at("archive")},
    };
    for (const auto& args : runs) {
        SCOPED_TRACE(args.front());
        const ProgramResult result = snaptool(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        std::vector<std::string> files;
        std::istringstream lines(result.out);
        for (std::string line; std::getline(lines, line);) {
            QJsonParseError error{};
            // The parser's error is checked for each line, because a raw E9 byte in the output
            // would make the JSON invalid.
            const QJsonDocument document =
                QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
            ASSERT_EQ(error.error, QJsonParseError::NoError) << line;
            // "file" is a plain string for a name in UTF-8, and otherwise an object whose "bytes"
            // holds the name in base64. Decoding gives back the exact bytes to compare with the
            // path on disk.
            const QJsonValue file = document.object()["file"];
            files.push_back(file.isString() ? file.toString().toStdString()
                                            : QByteArray::fromBase64(
                                                  file.toObject()["bytes"].toString().toLatin1())
                                                  .toStdString());
        }
        // The names are looked up rather than compared as a list, because `grep` prints a line per
        // matching text and so names a.vfp twice, once for each of its pages.
        EXPECT_NE(std::find(files.begin(), files.end(), latin1), files.end());
        EXPECT_NE(std::find(files.begin(), files.end(), at("archive/a.vfp")), files.end());
    }
}

TEST_F(SnaptoolBatch, TextHeadsEachInputAsHeadDoes) {
    const ProgramResult result = snaptool({"text", at("archive/a.vfp"), at("archive/b.VFP")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // A blank line separates two inputs: there is none before the first heading and none after the
    // last text.
    EXPECT_EQ(result.out, "==> " + at("archive/a.vfp") +
                              " <==\npage 1\nClaim 1001\npage 2\nClaim 1001 page two\n\n"
                              "==> " +
                              at("archive/b.VFP") + " <==\npage 1\nClaim 1002\n");
}

TEST_F(SnaptoolBatch, OutputsAreNamedByTheInputsName) {
    const fs::path out = dir.path() / "out";
    // %n stands for the file name without folder and extension, so archive/a.vfp gives "a", and
    // with %03d its second page gives "a-002". "%%" gives one percent sign. Asking for page 2 of
    // b, which has one page, is no failure: page 1 is written under the asked name, a note goes to
    // stderr and the exit status stays 0.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> files;
        std::string err;
    } cases[] = {
        {{"render", "--dpi", "10", "-o", (out / "%n.png").string()}, {"a.png", "b.png"}, ""},
        {{"render", "--dpi", "10", "--pages", "ALL", "-o", (out / "%n-%03d.png").string()},
         {"a-001.png", "a-002.png", "b-001.png"},
         ""},
        {{"render", "--dpi", "10", "--page", "2", "-o", (out / "p2-%n.png").string()},
         {"p2-a.png", "p2-b.png"},
         "snaptool: " + at("archive/b.VFP") + ": the snapshot has no page 2; page 1 was written\n"},
        {{"pdf", "-o", (out / "%n.pdf").string()}, {"a.pdf", "b.pdf"}, ""},
        {{"pdf", "-o", (out / "100%%-%n.pdf").string()}, {"100%-a.pdf", "100%-b.pdf"}, ""},
    };
    for (const auto& c : cases) {
        // The last argument is still the output pattern at this point; the input folder is added
        // only below.
        SCOPED_TRACE(c.args.back());
        // The folder is emptied for each case, so that files of the case before cannot pass for
        // its outputs.
        fs::remove_all(out);
        fs::create_directory(out);
        std::vector<std::string> args = c.args;
        args.push_back(at("archive"));
        const ProgramResult result = snaptool(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, c.err); // no progress line on a pipe
        EXPECT_EQ(namesIn(out), c.files);
    }
    // One input named by a pattern.
    fs::remove_all(out);
    fs::create_directory(out);
    ASSERT_EQ(snaptool({"pdf", at("archive/b.VFP"), "-o", (out / "%n.pdf").string()}).exitCode, 0);
    EXPECT_EQ(namesIn(out), std::vector<std::string>{"b.pdf"});
}

TEST_F(SnaptoolBatch, RefusesNamesThatCannotTellTheInputsApart) {
    // Shares its stem with archive/a.vfp, so %n would give "a" for both and one output would
    // overwrite the other.
    add("other/a.VFP", {"another a"});
    const fs::path out = dir.path() / "out";
    const std::string png = (out / "%n.png").string();
    // The patterns are judged by the run they are for: "%n-%d.png" is refused without --pages,
    // where no page number is to be filled in, and "%n.png" is refused with it, where the pages of
    // one input would share a name.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"render", at("archive"), "-o", (out / "all.png").string()},
         "snaptool: many inputs need %n in the output pattern for each input's name: " +
             (out / "all.png").string()},
        {{"pdf", at("archive/a.vfp"), at("archive/b.VFP"), "-o", (out / "x.pdf").string()},
         "snaptool: many inputs need %n in the output pattern for each input's name: " +
             (out / "x.pdf").string()},
        {{"render", at("archive/a.vfp"), at("other/a.VFP"), "-o", png},
         "snaptool: %n names two inputs alike: " + at("archive/a.vfp") + " and " +
             at("other/a.VFP")},
        {{"pdf", "--builtin", "-o", (out / "%n.pdf").string()},
         "snaptool: --builtin has no name for %n"},
        {{"pdf", "--builtin", at("archive/a.vfp"), "-o", (out / "%n.pdf").string()},
         "snaptool: --builtin cannot be one of many inputs"},
        {{"render", at("archive"), "-o", (out / "%n-%d.png").string()},
         "snaptool: the output pattern may hold %n for the input's name, and a percent sign "
         "elsewhere only as %%: " +
             (out / "%n-%d.png").string()},
        {{"render", at("archive"), "--pages", "ALL", "-o", png},
         "snaptool: the output pattern must hold one %d for the page number, and a percent "
         "sign elsewhere only as %% or %n: " +
             png},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const ProgramResult result = snaptool(c.args);
        // Status 2 marks a command line that cannot be used, while a run in which an input fails
        // ends with 1.
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.firstErrorLine(), c.message);
        // The check comes before any work: not even the first input may have been written when the
        // names are refused.
        EXPECT_TRUE(namesIn(out).empty());
    }
}

TEST_F(SnaptoolBatch, AFailingInputIsReportedAndTheOthersGoOn) {
    const std::string good = at("archive/a.vfp");
    // Takes the place of the good b.VFP that SetUp wrote, so the name stays ordinary and only the
    // content fails.
    const std::string broken =
        dir.write("archive/b.VFP", cutAt(snapshotOf({"Claim 1002"}), "Claim 1002")).string();
    const std::string missing = at("archive/missing.VFP");
    const fs::path out = dir.path() / "out";
    // The same failing inputs are run with one worker and with several, as files are written and
    // as text is printed. `text` and `info` print to stdout, so they must leave "out" empty.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> files;
    } cases[] = {
        {{"render", "-j", "1", "--dpi", "10", "-o", (out / "%n.png").string()}, {"a.png", "d.png"}},
        {{"render", "-j", "3", "--dpi", "10", "--pages", "ALL", "-o", (out / "%n-%d.png").string()},
         {"a-1.png", "a-2.png", "d-1.png"}},
        {{"pdf", "-j", "2", "-o", (out / "%n.pdf").string()}, {"a.pdf", "d.pdf"}},
        {{"text", "-j", "2"}, {}},
        {{"info", "-j", "2"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        fs::remove_all(out);
        fs::create_directory(out);
        std::vector<std::string> args = c.args;
        // The two failing inputs stand between the good ones. That d is still written shows that
        // the run went on after the failures.
        args.insert(args.end(), {good, broken, missing, at("archive/2026/d.VFP")});
        const ProgramResult result = snaptool(args);
        EXPECT_EQ(result.exitCode, 1);
        // Whole files or none: nothing of the broken input, no temporary file left.
        EXPECT_EQ(namesIn(out), c.files);
        const std::string cannotOpen = "Error initializing input stream \"" + missing + "\"";
        if (c.args[0] != "info") { // info reads no page, so the cut one is whole to it
            EXPECT_NE(result.err.find("snaptool: " + broken + ": Stream read error\n"),
                      std::string::npos)
                << result.err;
        }
        // The messages are searched for one by one, so the test does not depend on the order in
        // which the workers report them.
        EXPECT_NE(result.err.find("snaptool: " + missing + ": " + cannotOpen + "\n"),
                  std::string::npos)
            << result.err;
    }
    // On stdout the failing input keeps its heading and the "page 1" line printed before its text
    // failed to read, and the input after it follows with its own heading as usual.
    const ProgramResult texts = snaptool({"text", good, broken, at("archive/2026/d.VFP")});
    EXPECT_EQ(texts.out, "==> " + good + " <==\npage 1\nClaim 1001\npage 2\nClaim 1001 page two\n" +
                             "\n==> " + broken + " <==\npage 1\n" + "\n==> " +
                             at("archive/2026/d.VFP") + " <==\npage 1\nClaim 2001\n");
}

// The pages of a batch are shared by the workers, but a failing page still stops its input's
// other pages: only those begun before it are written.
TEST_F(SnaptoolBatch, AFailingPageStopsTheRestOfItsInputOnly) {
    // One worker makes the outcome certain: page 1 of b is written, page 2 fails and page 3 is
    // never begun. With more workers page 3 could already be under way when page 2 fails.
    const fs::path out = dir.path() / "out";
    const std::string broken =
        dir.write("archive/b.VFP", withBadRecordAt(snapshotOf({"one", "two", "three"}), "two"))
            .string();
    const ProgramResult result = snaptool({"render", "-j", "1", "--dpi", "10", "--pages", "ALL",
                                           "-o", (out / "%n-%d.png").string(), at("archive")});
    EXPECT_EQ(result.exitCode, 1);
    // The whole of stderr is compared, so the input is reported once, not once for each page left
    // out.
    EXPECT_EQ(result.err, "snaptool: " + broken + ": Unexpected code found in report file.\n");
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"a-1.png", "a-2.png", "b-1.png"}));
}

TEST_F(SnaptoolBatch, UpdateDoesOnlyWhatARunCutShortLeftUndone) {
    const fs::path out = dir.path() / "out";
    // A third input makes the two reasons for redoing work fall on different files: b will be
    // newer than its output, e will have none, and a has to be left alone.
    add("archive/e.VFP", {"Claim 1005"});
    // The archive was written an hour ago.
    const auto now = fs::file_time_type::clock::now();
    for (const auto& entry : fs::recursive_directory_iterator(dir.path() / "archive")) {
        fs::last_write_time(entry.path(), now - std::chrono::hours(1));
    }
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> outputs;
    } cases[] = {
        {"render",
         {"render", "--dpi", "10", "-o", (out / "%n.png").string()},
         {"a.png", "b.png", "e.png"}},
        {"render --pages",
         {"render", "--dpi", "10", "--pages", "ALL", "-o", (out / "%n-%d.png").string()},
         {"a-1.png", "a-2.png", "b-1.png", "e-1.png"}},
        {"pdf", {"pdf", "-o", (out / "%n.pdf").string()}, {"a.pdf", "b.pdf", "e.pdf"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(out);
        fs::create_directory(out);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--update", at("archive")});
        // With "out" empty, --update has nothing to skip, so the first run must write every
        // output.
        ASSERT_EQ(snaptool(args).exitCode, 0);
        ASSERT_EQ(namesIn(out), c.outputs);
        // Cut short: the last output never written. Changed since: b. Every output carries a
        // time of its own, to see which the next run writes again.
        const auto written = now - std::chrono::minutes(10);
        for (const std::string& name : c.outputs) {
            fs::last_write_time(out / name, written);
        }
        fs::remove(out / c.outputs.back());
        fs::last_write_time(at("archive/b.VFP"), now);
        const ProgramResult resumed = snaptool(args);
        ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
        EXPECT_EQ(namesIn(out), c.outputs);
        for (const std::string& name : c.outputs) {
            // With --pages, for example, a-1 and a-2 must be kept while b-1 and e-1 are written
            // again. The last output is always that of e, the one removed above.
            const bool redone = name.starts_with("b") || name == c.outputs.back();
            // A rewritten file gets the current time, so any time other than `written` means that
            // the run wrote it.
            EXPECT_EQ(fs::last_write_time(out / name) != written, redone) << name;
        }
        // Makes b as old as the rest of the archive again, so that each verb starts from the same
        // state.
        fs::last_write_time(at("archive/b.VFP"), now - std::chrono::hours(1));
    }
}

TEST_F(SnaptoolBatch, ShardsShareTheSortedListEachInputOnce) {
    // Collects all seven inputs the shards have to cover. Its order does not matter, since the
    // files are only counted.
    std::vector<std::string> all;
    for (const char* name : {"f", "g", "h", "i"}) {
        all.push_back(add("archive/2026/" + std::string(name) + ".VFP", {name}));
    }
    all.insert(all.end(), {at("archive/a.vfp"), at("archive/b.VFP"), at("archive/2026/d.VFP")});
    std::map<std::string, int> seen;
    for (const std::string shard : {"0/3", "1/3", "2/3"}) {
        // The shards agree whatever order each is given the inputs in.
        std::vector<std::string> args{"info", "--shard", shard, "-r", at("archive")};
        if (shard == "1/3") {
            args = {"info",
                    "--shard",
                    shard,
                    at("archive/b.VFP"),
                    at("archive/2026"),
                    at("archive/a.vfp")};
        }
        const ProgramResult result = snaptool(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::vector<std::string> files = filesInInfo(result.out);
        // Seven inputs over three shards leave at least two for each, so a split that gives one
        // shard nearly everything fails here.
        EXPECT_GE(files.size(), 2U) << shard;
        for (const std::string& file : files) {
            ++seen[file];
        }
    }
    // Must come before the lookups below, as `seen[file]` adds an entry for a file that no shard
    // printed. Equal sizes and a count of one for each file together mean nothing was missed,
    // doubled or added.
    EXPECT_EQ(seen.size(), all.size());
    for (const std::string& file : all) {
        EXPECT_EQ(seen[file], 1) << file;
    }
    // The shard number counts from 0 and must be below the count, so "3/3" is out of range and
    // "1/0" can have no valid number. Signs, other characters, a missing count and trailing text
    // are refused as well.
    for (const std::string bad : {"3/3", "1/0", "x/3", "1", "-1/3", "1/3x"}) {
        EXPECT_EQ(snaptool({"info", "--shard", bad, at("archive")}).exitCode, 2) << bad;
    }
}

} // namespace
