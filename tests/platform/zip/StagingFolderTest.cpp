#include "platform/zip/StagingFolder.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::TStagingFolder;
using testing_support::namesIn;
using testing_support::TempDir;

fs::path writeFinished(TStagingFolder& staging, const std::string& data) {
    platform::TStagedFile file = staging.create(staging.folder() / "target");
    file.write(data.data(), data.size());
    return file.finish();
}

/// The two ways a file is written: without a name until it is finished, and named throughout.
class StagingFolderTest : public ::testing::TestWithParam<bool> {
protected:
    bool unnamedFiles() const { return GetParam(); }
    TempDir dir;
};

// A run in a child process that finishes one file, writes half of a second and dies by SIGKILL:
// what an expansion killed between its entries leaves.
TEST_P(StagingFolderTest, AKilledRunsFilesAreRemovedByTheNextRun) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TStagingFolder staging(dir.path(), unnamedFiles());
        writeFinished(staging, "finished");
        platform::TStagedFile half = staging.create(dir / "second");
        half.write("half", 4);
        ::raise(SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    // The lock file, the finished file and, when named from the start, the half one.
    const auto left = namesIn(dir.path());
    ASSERT_EQ(left.size(), unnamedFiles() ? 2U : 3U);
    EXPECT_EQ(testing_support::readText(dir / left[1]), "finished");
    EXPECT_EQ(left[1], left[0] + ".1");

    const TStagingFolder next(dir.path(), unnamedFiles());
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST_P(StagingFolderTest, ALiveRunsFilesStayUntilItEnds) {
    fs::path waiting;
    {
        TStagingFolder live(dir.path(), unnamedFiles());
        waiting = writeFinished(live, "waiting for its rename");
        const TStagingFolder other(dir.path(), unnamedFiles());
        EXPECT_EQ(testing_support::readText(waiting), "waiting for its rename");
        fs::rename(waiting, dir / "target");
    }
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"target"})
        << "the lock file goes with its run";
}

INSTANTIATE_TEST_SUITE_P(Files, StagingFolderTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "UnnamedUntilFinished" : "NamedThroughout";
                         });

TEST(StagingFolder, OnlyUnlockedRunsOfItsOwnPatternAreRemoved) {
    TempDir dir;
    TempDir outside;
    const auto victim = outside.write("victim", std::string("untouched"));
    struct Case {
        const char* name;
        bool removed;
    };
    const Case cases[] = {
        // A dead run's lock file (or a file an earlier version wrote), and the run's files.
        {".expand-Ab12cD", true},
        {".expand-Ab12cD.1", true},
        {".expand-Ab12cD.27", true},
        // A run that died after removing its lock file.
        {".expand-0rphan.3", true},
        // Not ours.
        {".expand-Ab12c", false},
        {".expand-Ab12cD7", false},
        {".expand-Ab-2cD", false},
        {"expand-Ab12cD", false},
        {".Expand-Ab12cD", false},
        {".expand-Ab12cD.", false},
        {".expand-Ab12cD.x1", false},
        {".expand-Ab12cD..1", false},
        {".expand-Ab12cD.1.tmp", false},
        {".a.ini.Ab12cD", false},
    };
    for (const Case& c : cases) {
        dir.write(c.name, std::string("left over"));
    }
    fs::create_directory(dir / ".expand-Fold3r");
    fs::create_symlink(victim, dir / ".expand-L1nked");
    fs::create_symlink(victim, dir / ".expand-L1nked.1");

    // A run under way elsewhere holds its lock file locked: it and its files stay.
    const auto busy = dir.write(".expand-Busy00", std::string());
    const auto busyFile = dir.write(".expand-Busy00.1", std::string("being written"));
    const int writer = ::open(busy.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);

    { const TStagingFolder staging(dir.path()); }
    for (const Case& c : cases) {
        EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
    }
    EXPECT_FALSE(fs::exists(dir / ".expand-0rphan")) << "its lock file made for the removal";
    EXPECT_TRUE(fs::is_directory(dir / ".expand-Fold3r"));
    EXPECT_TRUE(fs::is_symlink(dir / ".expand-L1nked"));
    EXPECT_TRUE(fs::is_symlink(dir / ".expand-L1nked.1"));
    EXPECT_EQ(testing_support::readText(victim), "untouched");
    EXPECT_TRUE(fs::exists(busy));
    EXPECT_TRUE(fs::exists(busyFile));

    // Its writer gone, it is dead like the others.
    ::close(writer);
    { const TStagingFolder staging(dir.path()); }
    EXPECT_FALSE(fs::exists(busy));
    EXPECT_FALSE(fs::exists(busyFile));
}

} // namespace
