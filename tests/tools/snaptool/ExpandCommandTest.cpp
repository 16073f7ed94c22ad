#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

namespace fs = std::filesystem;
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

} // namespace
