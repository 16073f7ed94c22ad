/*
 * Checks that reading a snapshot straight out of a package agrees with expanding the package and
 * reading the file this leaves. Both ways are reduced to one result type, which tells a snapshot,
 * no snapshot and an unreadable package apart. The table test runs each package through both and
 * compares them with the same expected value, so a change to the rules of one way alone fails
 * here. The in-place reading comes first, and the folder is listed right after it to show that
 * nothing was written.
 */
#include "previewer/PackageSnapshot.h"

#include "platform/core/MessageBox.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::namesIn;
using testing_support::TempDir;
using Entry = testing_support::ZipFixtureEntry;

/// What reading a package in place gave: its snapshot, none, or the expansion's failure.
struct InPlace {
    // When set, snapshot is empty. When clear, an empty snapshot means that the package could be
    // read but held no usable one, which is not a failure.
    bool unreadable = false;
    std::optional<std::string> snapshot;
    bool operator==(const InPlace&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// InPlace. It makes a failed comparison show the text instead of raw bytes.
void PrintTo(const InPlace& result, std::ostream* out) {
    *out << (result.unreadable ? "unreadable"
             : result.snapshot ? "\"" + *result.snapshot + "\""
                               : "no snapshot");
}

// Turns the exception for an unreadable package into a result. An exception of another type is not
// caught and fails the test.
InPlace readInPlace(const fs::path& package, const previewer::PackageLimits& limits) {
    try {
        const auto bytes = previewer::ReadPackageSnapshot(package.string(), limits);
        return {false, bytes ? std::optional<std::string>(std::string(bytes->begin(), bytes->end()))
                             : std::nullopt};
    } catch (const previewer::EPackageUnreadable& error) {
        // The same text that the expansion shows in its error box.
        EXPECT_STREQ(error.what(), "Unable to Expand Compressed Preview File");
        return {true, std::nullopt};
    }
}

/// What expanding a copy of the package in a folder of its own leaves as its snapshot.
InPlace expandCopy(const fs::path& package, const previewer::PackageLimits& limits) {
    const TempDir folder;
    // Keeps the package's file name, because the name of the snapshot looked for is derived from
    // it.
    const fs::path copy = folder / package.filename().string();
    // A missing package is not copied, so the expansion meets a missing file just as the in-place
    // reading does.
    if (fs::exists(package)) {
        fs::copy_file(package, copy);
    }
    if (!previewer::ExpandPackage(copy.string(), limits)) {
        return {true, std::nullopt};
    }
    const fs::path snapshot = previewer::SnapshotPathForPackage(copy.string());
    // The expansion succeeded but left no snapshot, for instance because the only matching entry
    // was damaged.
    if (!fs::exists(snapshot)) {
        return {false, std::nullopt};
    }
    return {false, testing_support::readText(snapshot)};
}

// The recorder takes the error boxes that failing expansions show, so they do not hold up the run.
class PackageSnapshotTest : public ::testing::Test {
protected:
    platform::RecordingMessageBoxService boxes;
    platform::ScopedMessageBoxService scope{boxes};
};

// Reading in place gives what an expansion of the package would leave as its snapshot file,
// and fails where the expansion fails; nothing is written beside the package.
TEST_F(PackageSnapshotTest, GivesTheSnapshotThatAnExpansionWouldWrite) {
    using Statement = testing_support::ZipEntryStatement;
    const previewer::PackageLimits defaults;
    // Allows two entries and 100 bytes, so that the cases at and just past the bounds need only
    // tiny packages.
    const previewer::PackageLimits small{2, 100, defaults.freeSpaceMargin, {}};
    struct Case {
        const char* what;
        std::string packageName;
        std::vector<Entry> entries;
        /// Restated after writing: an entry's name and what its headers claim.
        std::vector<std::pair<std::string, Statement>> statements;
        previewer::PackageLimits limits;
        InPlace expected;
    };
    // Of several matching entries the last undamaged one counts: "second" normally, but "first"
    // once the checksum of "a1.vfp" is restated. "snapshot" has 8 bytes, so a stated size of 100
    // makes it damaged and gives no snapshot, while a stated size of 3 makes the whole package
    // unreadable.
    const Case cases[] = {
        {"the entry named like the package",
         "A1.VPZ",
         {{"readme.txt", "r"}, {"A1.VFP", "snapshot"}},
         {},
         defaults,
         {false, "snapshot"}},
        {"an entry that differs in case",
         "a1.vpz",
         {{"A1.vfp", "snapshot"}},
         {},
         defaults,
         {false, "snapshot"}},
        {"deflated",
         "A1.VPZ",
         {{.name = "A1.VFP", .data = "snapshot", .deflated = true}},
         {},
         defaults,
         {false, "snapshot"}},
        {"of two of that name, the last",
         "A1.VPZ",
         {{"A1.VFP", "first"}, {"a1.vfp", "second"}},
         {},
         defaults,
         {false, "second"}},
        {"of two of that name, the one not damaged",
         "A1.VPZ",
         {{"A1.VFP", "first"}, {"a1.vfp", "second"}},
         {{"a1.vfp", {{}, 0x1234U}}},
         defaults,
         {false, "first"}},
        {"only a damaged one",
         "A1.VPZ",
         {{"A1.VFP", "snapshot"}},
         {{"A1.VFP", {{}, 0x1234U}}},
         defaults,
         {false, std::nullopt}},
        {"one holding less than it states",
         "A1.VPZ",
         {{"A1.VFP", "snapshot"}},
         {{"A1.VFP", {100, {}}}},
         defaults,
         {false, std::nullopt}},
        {"none of that name", "A1.VPZ", {{"B1.VFP", "other"}}, {}, defaults, {false, std::nullopt}},
        {"one in a folder of the archive",
         "A1.VPZ",
         {{"sub/A1.VFP", "nested"}},
         {},
         defaults,
         {false, std::nullopt}},
        {"one holding more than it states",
         "A1.VPZ",
         {{"A1.VFP", "snapshot"}},
         {{"A1.VFP", {3, {}}}},
         defaults,
         {true, std::nullopt}},
        {"an encrypted one",
         "A1.VPZ",
         {{"A1.VFP", "snapshot", true}},
         {},
         defaults,
         {true, std::nullopt}},
        {"at the bounds",
         "A1.VPZ",
         {{"A1.VFP", std::string(100, 's')}, {"b.txt", ""}},
         {},
         small,
         {false, std::string(100, 's')}},
        {"more entries than allowed",
         "A1.VPZ",
         {{"A1.VFP", "s"}, {"b.txt", "b"}, {"c.txt", "c"}},
         {},
         small,
         {true, std::nullopt}},
        {"a snapshot larger than allowed",
         "A1.VPZ",
         {{"A1.VFP", std::string(101, 's')}},
         {},
         small,
         {true, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir folder;
        const fs::path package = folder / c.packageName;
        testing_support::writeZipArchive(package, c.entries);
        // Done after the archive is written, since the false claims replace header values that are
        // already in the file.
        for (const auto& [name, statement] : c.statements) {
            testing_support::restateZipEntry(package, name, statement);
        }
        EXPECT_EQ(readInPlace(package, c.limits), c.expected);
        // Listed before the expansion runs, so an extra name could only come from the in-place
        // reading.
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{c.packageName});
        EXPECT_EQ(expandCopy(package, c.limits), c.expected) << "as an expansion has it";
    }
}

TEST_F(PackageSnapshotTest, APackageThatIsNoArchiveFailsAsItsExpansionDoes) {
    const TempDir folder;
    // Covers a file that does not exist, one whose content is not an archive and one of zero
    // length; all three must count as unreadable, not as packages without a snapshot.
    const std::function<fs::path()> makers[] = {
        [&] { return folder / "missing.VPZ"; },
        [&] { return folder.write("text.VPZ", std::string("just some text, not an archive")); },
        [&] { return folder.write("empty.VPZ", std::string()); },
    };
    for (const auto& make : makers) {
        const fs::path package = make();
        SCOPED_TRACE(package.filename().string());
        EXPECT_EQ(readInPlace(package, {}), (InPlace{true, std::nullopt}));
        EXPECT_EQ(expandCopy(package, {}), (InPlace{true, std::nullopt}));
    }
}

} // namespace
