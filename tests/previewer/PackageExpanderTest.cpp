#include "previewer/PackageExpander.h"

#include "platform/core/MessageBox.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDir;

using Entry = testing_support::ZipFixtureEntry;

void writeArchive(const fs::path& path, const std::vector<Entry>& entries) {
    testing_support::writeZipArchive(path, entries);
}

std::string contentOf(const fs::path& path) {
    const auto bytes = readFile(path);
    return {bytes.begin(), bytes.end()};
}

class PackageExpanderTest : public ::testing::Test {
protected:
    bool expand(const fs::path& package) { return previewer::ExpandPackage(package.string()); }
    bool showedExpansionFailure() const {
        return boxes.shown.size() == 1 &&
               boxes.shown[0].text == "Unable to Expand Compressed Preview File" &&
               boxes.shown[0].kind == platform::MessageKind::Error;
    }

    TempDir dir;
    platform::RecordingMessageBoxService boxes;
    platform::ScopedMessageBoxService scope{boxes};
};

TEST(SnapshotPathForPackage, ReplacesTheLastFourCharacters) {
    EXPECT_EQ(previewer::SnapshotPathForPackage("/docs/A1.VPZ"), "/docs/A1.VFP");
    EXPECT_EQ(previewer::SnapshotPathForPackage("/docs/a.vpz"), "/docs/a.VFP");
    EXPECT_EQ(previewer::SnapshotPathForPackage("/docs/report.zip"), "/docs/report.VFP");
}

TEST_F(PackageExpanderTest, WritesTopLevelEntriesBesideThePackageAndPassesOverOthers) {
    const fs::path package = dir / "A1.VPZ";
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
    EXPECT_EQ(contentOf(dir / "A1.VFP"), "snapshot");
    EXPECT_EQ(contentOf(dir / "notes.txt"), "notes");

    std::vector<std::string> names;
    for (const auto& entry :
         fs::recursive_directory_iterator(dir.path().parent_path() / dir.path().filename())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A1.VFP", "A1.VPZ", "notes.txt"}))
        << "no folders made, nothing written under a name that leaves the folder";
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "escaped.txt"));
    EXPECT_FALSE(fs::exists("/absolute.txt"));
}

TEST_F(PackageExpanderTest, ReplacesReadOnlyFilesAndLinksWithoutFollowingThem) {
    TempDir outside;
    const fs::path victim = outside.write("victim.txt", std::string("untouched"));
    const fs::path package = dir / "A1.VPZ";
    writeArchive(package,
                 {{"A1.VFP", "new"}, {"locked.txt", "replaced"}, {"link.txt", "through link"}});
    dir.write("locked.txt", std::string("old"));
    fs::permissions(dir / "locked.txt", fs::perms::owner_read);
    fs::create_symlink(victim, dir / "link.txt");

    ASSERT_TRUE(expand(package));
    EXPECT_EQ(contentOf(dir / "locked.txt"), "replaced");
    EXPECT_FALSE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(contentOf(dir / "link.txt"), "through link");
    EXPECT_EQ(contentOf(victim), "untouched");
}

TEST_F(PackageExpanderTest, DeletesAStaleSnapshotEvenWhenTheNewPackageLacksOne) {
    const fs::path package = dir / "a.vpz";
    dir.write("a.VFP", std::string("stale snapshot"));
    writeArchive(package, {{"other.txt", "x"}});
    ASSERT_TRUE(expand(package));
    EXPECT_FALSE(fs::exists(dir / "a.VFP"));
}

TEST_F(PackageExpanderTest, TheSnapshotEntryIsFoundWhateverItsCase) {
    const fs::path package = dir / "a.vpz";
    writeArchive(package, {{"A.vfp", "snapshot"}});
    ASSERT_TRUE(expand(package));
    EXPECT_EQ(contentOf(dir / "a.VFP"), "snapshot");
}

TEST_F(PackageExpanderTest, DamagedEntriesAreNotExtractedButTheRestIs) {
    const fs::path package = dir / "A1.VPZ";
    writeArchive(package, {{"A1.VFP", "the snapshot data"}, {"readme.txt", "fine"}});
    auto bytes = readFile(package);
    const std::string archive(bytes.begin(), bytes.end());
    const auto at = archive.find("the snapshot data");
    ASSERT_NE(at, std::string::npos);
    bytes[at] ^= 0x20; // the stored data no longer matches its checksum
    dir.write("A1.VPZ", bytes);

    ASSERT_TRUE(expand(package));
    EXPECT_FALSE(fs::exists(dir / "A1.VFP"));
    EXPECT_EQ(contentOf(dir / "readme.txt"), "fine");
    std::vector<std::string> leftovers;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        leftovers.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(leftovers.size(), 2U) << "no half-written file is left behind";
}

TEST_F(PackageExpanderTest, FailuresShowTheExpansionMessage) {
    struct Case {
        const char* what;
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
    EXPECT_FALSE(fs::exists(dir / "secret.VFP"));
}

TEST_F(PackageExpanderTest, FailsWhenAnEntryCannotBeWritten) {
    const fs::path package = dir / "A1.VPZ";
    writeArchive(package, {{"A1.VFP", "snapshot"}, {"notes.txt", "notes"}});
    // A folder in the way of an entry's file cannot be replaced, not even by root.
    fs::create_directory(dir / "notes.txt");
    dir.write("notes.txt/keep", std::string("kept"));
    EXPECT_FALSE(expand(package));
    EXPECT_TRUE(showedExpansionFailure());
    EXPECT_EQ(contentOf(dir / "notes.txt" / "keep"), "kept");
}

TEST_F(PackageExpanderTest, ReadsPackagesMadeByTheZipCommand) {
    if (std::system("command -v zip >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "the zip command is not installed";
    }
    dir.write("A2.VFP", std::string("deflated snapshot deflated snapshot deflated snapshot"));
    const std::string command =
        "cd '" + dir.path().string() + "' && zip -q -9 A2.VPZ A2.VFP && rm A2.VFP";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(expand(dir / "A2.VPZ"));
    EXPECT_EQ(contentOf(dir / "A2.VFP"), "deflated snapshot deflated snapshot deflated snapshot");
}

} // namespace
