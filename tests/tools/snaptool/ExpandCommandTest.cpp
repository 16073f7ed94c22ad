#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::namesIn;
using testing_support::runProgram;

TEST(SnaptoolExpand, PrintsTheSnapshotPathOrTheFailure) {
    testing_support::TempDir dir;
    struct Case {
        const char* what;
        std::function<fs::path()> makePackage;
        int exitCode;
        std::string out;
        std::string firstErrorLine;
    };
    const Case cases[] = {
        {"a package and its snapshot",
         [&] {
             testing_support::writeZipArchive(dir / "A1.VPZ", {{"A1.VFP", "snapshot"}});
             return dir / "A1.VPZ";
         },
         0, (dir / "A1.VFP").string() + "\n", ""},
        {"not a ZIP file", [&] { return dir.write("B.VPZ", std::string("plain text")); }, 1, "",
         "Unable to Expand Compressed Preview File"},
        {"no snapshot in the package",
         [&] {
             testing_support::writeZipArchive(dir / "C.VPZ", {{"other.txt", "x"}});
             return dir / "C.VPZ";
         },
         1, "", "Error initializing input stream \"" + (dir / "C.VFP").string() + "\""},
        // 4 MiB of zeros deflated, claiming a thousand bytes.
        {"a snapshot inflating past its stated size",
         [&] {
             testing_support::writeZipArchive(dir / "D.VPZ",
                                              {{.name = "D.VFP",
                                                .data = std::string(std::size_t{4} << 20, '\0'),
                                                .deflated = true}});
             testing_support::restateZipEntry(dir / "D.VPZ", "D.VFP", {1000, {}});
             return dir / "D.VPZ";
         },
         1, "", "Unable to Expand Compressed Preview File"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = runProgram(SNAPTOOL_PATH, {"expand", c.makePackage().string()});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.firstErrorLine(), c.firstErrorLine);
    }
}

/// Runs `snaptool expand` under a file size limit: once it writes a file past `fileSizeLimit`
/// bytes, SIGXFSZ ends it as SIGKILL would, with no cleaning up, at a point the test chooses.
testing_support::ProgramResult expandKilledWriting(const fs::path& package, rlim_t fileSizeLimit) {
    rlimit previousSize{};
    rlimit previousCore{};
    ::getrlimit(RLIMIT_FSIZE, &previousSize);
    ::getrlimit(RLIMIT_CORE, &previousCore);
    rlimit size = previousSize;
    size.rlim_cur = fileSizeLimit;
    const rlimit noCore{0, previousCore.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &size);
    ::setrlimit(RLIMIT_CORE, &noCore);
    const auto result = runProgram(SNAPTOOL_PATH, {"expand", package.string()});
    ::setrlimit(RLIMIT_FSIZE, &previousSize);
    ::setrlimit(RLIMIT_CORE, &previousCore);
    return result;
}

bool canHoldUnnamedFiles(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

TEST(SnaptoolExpand, WhatAKilledExpansionLeavesIsRemovedByTheNext) {
    testing_support::TempDir dir;
    const fs::path package = dir / "A1.VPZ";
    const std::string snapshot(100, 's');
    const std::string big(5000, 'b');
    testing_support::writeZipArchive(package, {{"A1.VFP", snapshot}, {"big.txt", big}});
    const bool unnamed = canHoldUnnamedFiles(dir.path());
    const int killed = 128 + SIGXFSZ;

    // Killed while it writes big.txt, with the snapshot written and waiting for its rename:
    // the run's lock file and the snapshot are left, and nothing of the file being written
    // where the file system allows.
    ASSERT_EQ(expandKilledWriting(package, 1000).exitCode, killed);
    const auto left = namesIn(dir.path());
    EXPECT_EQ(left.size(), unnamed ? 3U : 4U);
    EXPECT_EQ(std::count_if(left.begin(), left.end(),
                            [](const std::string& name) { return name.starts_with(".expand-"); }),
              static_cast<std::ptrdiff_t>(left.size() - 1));

    const auto next = runProgram(SNAPTOOL_PATH, {"expand", package.string()});
    ASSERT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"A1.VFP", "A1.VPZ", "big.txt"}));
    EXPECT_EQ(testing_support::readFile(dir / "big.txt"),
              std::vector<unsigned char>(big.begin(), big.end()));

    // Killed while it writes its first file (the stale snapshot is gone: the run deleted it
    // first): the next run clears it up all the same.
    ASSERT_EQ(expandKilledWriting(package, 50).exitCode, killed);
    if (unnamed) {
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"A1.VPZ", "big.txt"}))
            << "a file being written has no name yet";
    }
    ASSERT_EQ(runProgram(SNAPTOOL_PATH, {"expand", package.string()}).exitCode, 0);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"A1.VFP", "A1.VPZ", "big.txt"}));
}

} // namespace
