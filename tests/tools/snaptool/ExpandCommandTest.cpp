/*
 * Runs snaptool expand on real files and checks its exit code and the text it prints. The three
 * packages cover a good archive, a file that is no archive, and an archive lacking the expected
 * snapshot.
 */
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipFixture.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runProgram;

TEST(SnaptoolExpand, PrintsTheSnapshotPathOrTheFailure) {
    testing_support::TempDir dir;
    // The snapshot is expected beside the package under the same base name: A1.VPZ gives A1.VFP.
    const auto package = dir / "A1.VPZ";
    testing_support::writeZipArchive(package, {{"A1.VFP", "snapshot"}});
    const auto expanded = runProgram(SNAPTOOL_PATH, {"expand", package.string()});
    EXPECT_EQ(expanded.exitCode, 0) << expanded.err;
    EXPECT_EQ(expanded.out, (dir / "A1.VFP").string() + "\n");

    const auto notZip = dir.write("B.VPZ", std::string("plain text"));
    const auto failed = runProgram(SNAPTOOL_PATH, {"expand", notZip.string()});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.firstErrorLine(), "Unable to Expand Compressed Preview File");

    // The archive itself is valid, so the failure names the snapshot path derived from the
    // package, C.VFP, and not the entry it holds.
    const auto withoutSnapshot = dir / "C.VPZ";
    testing_support::writeZipArchive(withoutSnapshot, {{"other.txt", "x"}});
    const auto lacking = runProgram(SNAPTOOL_PATH, {"expand", withoutSnapshot.string()});
    EXPECT_EQ(lacking.exitCode, 1);
    EXPECT_EQ(lacking.firstErrorLine(),
              "Error initializing input stream \"" + (dir / "C.VFP").string() + "\"");
}

} // namespace
