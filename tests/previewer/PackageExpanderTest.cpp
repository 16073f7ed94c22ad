/*
 * Tests the expansion of a ZIP package into the folder that holds it, using real archives written
 * to temporary folders. A typical test builds a package, may put older files beside it, runs the
 * expansion and then checks the returned bool, the recorded message boxes and the folder's
 * content. Two outcomes are kept apart throughout. An entry with an unusable name or damaged data
 * is passed over: the result is still true and the other entries are written. A package that
 * breaks a bound, is encrypted or cannot be written is refused whole: the result is false, one
 * error box is shown and the older files stay as they were.
 */
#include "previewer/PackageExpander.h"

#include "platform/core/MessageBox.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipFixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;
using testing_support::namesIn;
using testing_support::readFile;
using testing_support::readText;
using testing_support::TempDir;

using Entry = testing_support::ZipFixtureEntry;

void writeArchive(const fs::path& path, const std::vector<Entry>& entries) {
    testing_support::writeZipArchive(path, entries);
}

// Gives a test its own folder and records message boxes instead of showing them, so that a failing
// expansion does not wait for a click.
class PackageExpanderTest : public ::testing::Test {
protected:
    bool expand(const fs::path& package) { return previewer::ExpandPackage(package.string()); }
    // Requires exactly one recorded box, so a second box or one left from an earlier case makes
    // this false. Tests that expand several packages clear the list before each of them.
    bool showedExpansionFailure() const {
        return boxes.shown.size() == 1 &&
               boxes.shown[0].text == "Unable to Expand Compressed Preview File" &&
               boxes.shown[0].kind == platform::MessageKind::Error;
    }

    TempDir dir;
    platform::RecordingMessageBoxService boxes;
    // Declared after the recorder it refers to, so it is destroyed first and the recorder outlives
    // its use.
    platform::ScopedMessageBoxService scope{boxes};
};

// The extension is cut by length and not looked at, so ".zip" gives way to ".VFP" just as ".VPZ"
// does. The new extension is upper case even when the old one was lower case.
TEST(SnapshotPathForPackage, ReplacesTheLastFourCharacters) {
    EXPECT_EQ(previewer::SnapshotPathForPackage("/docs/A1.VPZ"), "/docs/A1.VFP");
    EXPECT_EQ(previewer::SnapshotPathForPackage("/docs/a.vpz"), "/docs/a.VFP");
    EXPECT_EQ(previewer::SnapshotPathForPackage("/docs/report.zip"), "/docs/report.VFP");
}

TEST_F(PackageExpanderTest, WritesTopLevelEntriesBesideThePackageAndPassesOverOthers) {
    const fs::path package = dir / "A1.VPZ";
    // Only the first two names are plain file names. The others hold a slash, a backslash or a
    // drive colon, which could lead out of the folder or would need a subfolder.
    writeArchive(package, {{"A1.VFP", "snapshot"},
                           {"notes.txt", "notes"},
                           {"sub/inner.txt", "nested"},
                           {"../escaped.txt", "escape"},
                           {"/absolute.txt", "absolute"},
                           {"..\\backslash.txt", "backslash"},
                           {"C:drive.txt", "drive"},
                           {"folder/", ""}});
    ASSERT_TRUE(expand(package));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(readText(dir / "A1.VFP"), "snapshot");
    EXPECT_EQ(readText(dir / "notes.txt"), "notes");

    std::vector<std::string> names;
    // Goes through subfolders too, so a folder made for "sub/inner.txt" or "folder/" would show up
    // among the names.
    for (const auto& entry :
         fs::recursive_directory_iterator(dir.path().parent_path() / dir.path().filename())) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A1.VFP", "A1.VPZ", "notes.txt"}))
        << "no folders made, nothing written under a name that leaves the folder";
    // The walk above sees only the package's own folder, so the places that the escaping names
    // point to are checked separately.
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "escaped.txt"));
    EXPECT_FALSE(fs::exists("/absolute.txt"));
}

TEST_F(PackageExpanderTest, ReplacesReadOnlyFilesAndLinksWithoutFollowingThem) {
    // The link's target lies in a second folder, so writing through the link would change a file
    // outside the package's folder.
    TempDir outside;
    const fs::path victim = outside.write("victim.txt", std::string("untouched"));
    const fs::path package = dir / "A1.VPZ";
    writeArchive(package,
                 {{"A1.VFP", "new"}, {"locked.txt", "replaced"}, {"link.txt", "through link"}});
    dir.write("locked.txt", std::string("old"));
    // Without write permission the old file cannot simply be opened and overwritten by an ordinary
    // user. It has to be replaced as a directory entry, which needs permission on the folder only.
    fs::permissions(dir / "locked.txt", fs::perms::owner_read);
    fs::create_symlink(victim, dir / "link.txt");

    ASSERT_TRUE(expand(package));
    EXPECT_EQ(readText(dir / "locked.txt"), "replaced");
    // Reading "through link" from link.txt would also succeed if the link had been followed. Only
    // together with the unchanged victim do these checks show that the link itself was replaced.
    EXPECT_FALSE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(readText(dir / "link.txt"), "through link");
    EXPECT_EQ(readText(victim), "untouched");
}

// An old a.VFP left in place would pass for the content of the new package, so it has to go even
// though no entry replaces it.
TEST_F(PackageExpanderTest, DeletesAStaleSnapshotEvenWhenTheNewPackageLacksOne) {
    const fs::path package = dir / "a.vpz";
    dir.write("a.VFP", std::string("stale snapshot"));
    writeArchive(package, {{"other.txt", "x"}});
    ASSERT_TRUE(expand(package));
    EXPECT_FALSE(fs::exists(dir / "a.VFP"));
}

// The entry "A.vfp" ends up as "a.VFP", the name derived from the package's path. On a
// case-sensitive file system a file under the entry's own spelling would not be found there.
TEST_F(PackageExpanderTest, TheSnapshotEntryIsFoundWhateverItsCase) {
    const fs::path package = dir / "a.vpz";
    writeArchive(package, {{"A.vfp", "snapshot"}});
    ASSERT_TRUE(expand(package));
    EXPECT_EQ(readText(dir / "a.VFP"), "snapshot");
}

TEST_F(PackageExpanderTest, DamagedEntriesAreNotExtractedButTheRestIs) {
    const fs::path package = dir / "A1.VPZ";
    writeArchive(package, {{"A1.VFP", "the snapshot data"}, {"readme.txt", "fine"}});
    auto bytes = readFile(package);
    const std::string archive(bytes.begin(), bytes.end());
    // The text can be found in the archive because the entry is stored, not deflated.
    const auto at = archive.find("the snapshot data");
    ASSERT_NE(at, std::string::npos);
    // Turns the leading "t" into "T", so the length still fits and only the checksum can reveal
    // the damage.
    bytes[at] ^= 0x20; // the stored data no longer matches its checksum
    dir.write("A1.VPZ", bytes);

    ASSERT_TRUE(expand(package));
    EXPECT_FALSE(fs::exists(dir / "A1.VFP"));
    EXPECT_EQ(readText(dir / "readme.txt"), "fine");
    std::vector<std::string> leftovers;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        leftovers.push_back(entry.path().filename().string());
    }
    // The two files are the package and readme.txt.
    EXPECT_EQ(leftovers.size(), 2U) << "no half-written file is left behind";
}

TEST_F(PackageExpanderTest, FailuresShowTheExpansionMessage) {
    struct Case {
        const char* what;
        // Runs inside the loop, so a case's package is made just before it is expanded.
        std::function<fs::path()> make;
    };
    const Case cases[] = {
        {"missing package",
         [&] {
             return dir / "missing.VPZ";
         }},
        {"not a ZIP file",
         [&] {
             return dir.write("text.VPZ", std::string("just some text, not an archive"));
         }},
        {"encrypted entry",
         [&] {
             writeArchive(dir / "secret.VPZ", {{"secret.VFP", "hidden", true}});
             return dir / "secret.VPZ";
         }},
    };
    for (const Case& c : cases) {
        boxes.shown.clear();
        EXPECT_FALSE(expand(c.make())) << c.what;
        EXPECT_TRUE(showedExpansionFailure()) << c.what;
    }
    // An encrypted entry fails the whole package, unlike a damaged one, and leaves no file under
    // its name.
    EXPECT_FALSE(fs::exists(dir / "secret.VFP"));
}

TEST_F(PackageExpanderTest, EntriesNamedLikeThePackageOrAFolderArePassedOverAndTheRestWritten) {
    const fs::path package = dir / "A1.VPZ";
    writeArchive(package, {{"A1.VPZ", "an entry in place of the package"},
                           {"notes.txt", "in place of a folder"},
                           {"A1.VFP", "snapshot"},
                           {"after.txt", "after"}});
    // Taken before the expansion, to show afterwards that the entry named like the package did not
    // overwrite the archive being read.
    const auto packageBytes = readFile(package);
    // A folder in the way of an entry's file cannot be replaced, not even by root.
    fs::create_directory(dir / "notes.txt");
    // Gives the folder content, so that a loss of the folder or of what it holds would be noticed.
    dir.write("notes.txt/keep", std::string("kept"));

    ASSERT_TRUE(expand(package));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(readFile(package), packageBytes);
    EXPECT_EQ(readText(dir / "notes.txt" / "keep"), "kept");
    EXPECT_EQ(readText(dir / "A1.VFP"), "snapshot");
    EXPECT_EQ(readText(dir / "after.txt"), "after");

    // A folder named like the snapshot is no stale snapshot: it stays, and so does its content.
    const fs::path second = dir / "B.VPZ";
    writeArchive(second, {{"B.VFP", "snapshot"}, {"other.txt", "other"}});
    fs::create_directory(dir / "B.VFP");
    dir.write("B.VFP/keep", std::string("kept"));
    // Succeeds although the snapshot entry itself could not be put in place, because a folder
    // holds its name.
    ASSERT_TRUE(expand(second));
    EXPECT_EQ(readText(dir / "B.VFP" / "keep"), "kept");
    EXPECT_EQ(readText(dir / "other.txt"), "other");
}

TEST_F(PackageExpanderTest, AnEntryThatCannotBeWrittenFailsAndPutsNothingInPlace) {
    const fs::path package = dir / "A1.VPZ";
    writeArchive(package, {{"A1.VFP", std::string(100, 's')}, {"big.txt", std::string(5000, 'b')}});
    dir.write("big.txt", std::string("old"));

    // A file size limit makes write() fail with EFBIG as a full disk fails with ENOSPC.
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // The default action of SIGXFSZ ends the process. With the signal ignored, write() returns an
    // error that the expansion can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Lies between the two entry sizes: the 100 bytes of A1.VFP fit, the 5000 of big.txt do not.
    // Only the soft limit is lowered, so raising it again needs no privilege.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Kept in a variable so that the limit and the signal handler are restored before any check
    // runs; a failing check could otherwise leave them changed for later tests.
    const bool expanded = expand(package);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(expanded);
    EXPECT_TRUE(showedExpansionFailure());
    EXPECT_EQ(readText(dir / "big.txt"), "old");
    // A1.VFP is missing although it fitted under the limit: one failed entry keeps the others from
    // being put in place.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"A1.VPZ", "big.txt"}));
}

TEST_F(PackageExpanderTest, PastABoundOnEntriesOrBytesNothingIsWrittenAndTheExpansionFails) {
    const std::uint64_t margin = previewer::PackageLimits{}.freeSpaceMargin;
    struct Case {
        const char* what;
        previewer::PackageLimits limits;
        bool expands;
    };
    // The package has three entries, the folder "sub/" counted, and 60 + 60 = 120 bytes of data.
    // The first case meets both bounds exactly; the next two each lower one bound by one.
    const Case cases[] = {
        {"within every bound", {3, 120, margin, {}}, true},
        {"more entries than allowed", {2, 120, margin, {}}, false},
        {"more bytes than allowed", {3, 119, margin, {}}, false},
        {"more bytes than the free space leaves",
         {3, 1000, margin,
          [margin](const fs::path&) {
              // Leaves 119 bytes once the margin is taken off, one fewer than the 120 needed,
              // though the byte limit of 1000 would allow them.
              return margin + 119;
          }},
         false},
        {"no free space beyond the margin",
         {3, 1000, margin,
          [margin](const fs::path&) {
              // Less free space than the margin itself. Unsigned subtraction of the margin would
              // wrap around to a huge allowance here, so this case must be told apart.
              return margin / 2;
          }},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir folder;
        const fs::path package = folder / "A1.VPZ";
        writeArchive(
            package,
            {{"A1.VFP", std::string(60, 's')}, {"b.txt", std::string(60, 'b')}, {"sub/", ""}});
        folder.write("b.txt", std::string("old"));
        boxes.shown.clear();

        // Calls the function directly because the fixture's helper passes no limits.
        EXPECT_EQ(previewer::ExpandPackage(package.string(), c.limits), c.expands);
        if (c.expands) {
            EXPECT_TRUE(boxes.shown.empty());
            EXPECT_EQ(readText(folder / "b.txt"), std::string(60, 'b'));
        } else {
            EXPECT_TRUE(showedExpansionFailure());
            EXPECT_EQ(readText(folder / "b.txt"), "old");
            EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"A1.VPZ", "b.txt"}));
        }
    }
}

// CRC-32, the checksum that ZIP headers carry, starting from zlib's initial value 0.
std::uint32_t checksumOf(const std::string& data) {
    return static_cast<std::uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

TEST_F(PackageExpanderTest, AnEntryIsReadNoFurtherThanItsStatedSizeAndItsChecksumIsChecked) {
    using Statement = testing_support::ZipEntryStatement;
    const std::string snapshot(1000, 's');
    // 4 MiB of zeros deflate to 4 KiB: a small package whose entry claims a thousand bytes.
    const std::string inflating(std::size_t{4} << 20, '\0');
    // The two flags differ for damaged entries: the package expands, yet its snapshot is not
    // written.
    struct Case {
        const char* what;
        std::string data;
        bool deflated;
        Statement statement;
        bool expands;
        bool snapshotWritten;
    };
    // A statement gives the size and checksum that the headers claim; an empty field leaves the
    // true value. Data beyond the stated size fails the package, as with 500 bytes stated as 5,
    // while 1000 bytes stated as 2000 merely count as damaged.
    const Case cases[] = {
        {"deflated, stated as it is", snapshot, true, {}, true, true},
        {"stored, stated as it is", snapshot, false, {}, true, true},
        {"inflating far past its stated size",
         inflating,
         true,
         {1000, checksumOf(snapshot)},
         false,
         false},
        {"stored past its stated size", std::string(500, 'x'), false, {5, {}}, false, false},
        // Damaged entries are passed over and the others written.
        {"holding less than its stated size", snapshot, true, {2000, {}}, true, false},
        {"whose checksum does not match",
         snapshot,
         true,
         {{}, checksumOf(snapshot) ^ 1U},
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir folder;
        const fs::path package = folder / "A1.VPZ";
        writeArchive(package, {{.name = "A1.VFP", .data = c.data, .deflated = c.deflated},
                               {.name = "b.txt", .data = "new"}});
        testing_support::restateZipEntry(package, "A1.VFP", c.statement);
        folder.write("b.txt", std::string("old"));
        boxes.shown.clear();

        EXPECT_EQ(expand(package), c.expands);
        EXPECT_EQ(showedExpansionFailure(), !c.expands);
        // b.txt follows the snapshot in the archive, so "new" shows that the expansion went on
        // past a damaged entry and "old" that a refusal replaced nothing.
        EXPECT_EQ(readText(folder / "b.txt"), c.expands ? "new" : "old");
        EXPECT_EQ(fs::exists(folder / "A1.VFP"), c.snapshotWritten);
        if (c.snapshotWritten) {
            EXPECT_EQ(readText(folder / "A1.VFP"), c.data);
        }
        const auto expected = c.snapshotWritten
                                  ? std::vector<std::string>{"A1.VFP", "A1.VPZ", "b.txt"}
                                  : std::vector<std::string>{"A1.VPZ", "b.txt"};
        EXPECT_EQ(namesIn(folder.path()), expected) << "nothing left beside them";
    }
}

TEST_F(PackageExpanderTest, APackageOfMoreThanTenThousandEntriesIsRefusedWhole) {
    std::vector<Entry> entries;
    // Runs from 0 to 10,000 inclusive, which makes 10,001 entries, and the snapshot below adds one
    // more. The default limits apply.
    for (int i = 0; i <= 10'000; ++i) {
        entries.push_back({"entry" + std::to_string(i) + ".txt", "x"});
    }
    entries.push_back({"A1.VFP", "snapshot"});
    const fs::path package = dir / "A1.VPZ";
    writeArchive(package, entries);
    EXPECT_FALSE(expand(package));
    EXPECT_TRUE(showedExpansionFailure());
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"A1.VPZ"});
}

TEST_F(PackageExpanderTest, ReadsPackagesMadeByTheZipCommand) {
    if (std::system("command -v zip >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "the zip command is not installed";
    }
    // The repeated text gives deflate something to shorten, so the zip command has reason to
    // compress the entry.
    dir.write("A2.VFP", std::string("deflated snapshot deflated snapshot deflated snapshot"));
    // The original is removed after packing, so the file read at the end can only come from the
    // expansion. The && chain makes a failure of any step show in the exit status.
    const std::string command =
        "cd '" + dir.path().string() + "' && zip -q -9 A2.VPZ A2.VFP && rm A2.VFP";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(expand(dir / "A2.VPZ"));
    EXPECT_EQ(readText(dir / "A2.VFP"), "deflated snapshot deflated snapshot deflated snapshot");
}

} // namespace
