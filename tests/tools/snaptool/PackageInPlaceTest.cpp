// Every verb reads a .VPZ package where it lies: the same output as on its expanded snapshot,
// the expansion's messages for a bad package, and nothing written beside it.
#include "tests/snapshot/FiledSnapshot.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::namesIn;
using testing_support::ProgramResult;
using testing_support::TempDir;

ProgramResult snaptool(const std::vector<std::string>& args) {
    return testing_support::runProgram(SNAPTOOL_PATH, args);
}

/// The files of `folder` by name; a PDF without the moment it was made and the identifier the
/// joining of parts derives from its whole text, the moment included.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
    static const std::regex creationDate(R"(\(D:[0-9]{14}Z?\))");
    static const std::regex identifier(R"(/ID \[<[0-9a-f]+><[0-9a-f]+>\])");
    std::map<std::string, std::string> files;
    for (const std::string& name : namesIn(folder)) {
        std::string content = testing_support::readText(folder / name);
        if (name.ends_with(".pdf")) {
            content = std::regex_replace(content, creationDate, "(D:)");
            content = std::regex_replace(content, identifier, "/ID []");
        }
        files.emplace(name, std::move(content));
    }
    return files;
}

/// A two-page snapshot with texts and a shape on each page, as `TReportFiler` writes it.
std::vector<unsigned char> twoPageSnapshot() {
    return testing_support::filedSnapshot(
        {.title = "Claim 4711"}, 2, [](snapshot::TReportFiler& filer, int page) {
            filer.SetLineY(1);
            filer.TextFromLeft("Sheet " + std::to_string(page) + " of claim 4711", 1);
            filer.Rectangle(0.5, 0.5, 3, 2 + page);
        });
}

/// A snapshot beside a read-only folder that holds its package. The tests run as root here,
/// whom no permission stops, so what a run leaves in the folder is listed rather than left to
/// a failed write.
class PackageInPlace : public ::testing::Test {
protected:
    void SetUp() override {
        snapshot_ = dir_.write("claim.VFP", twoPageSnapshot());
        fs::create_directory(readOnly_);
        fs::create_directory(dir_ / "out");
    }
    void TearDown() override { fs::permissions(readOnly_, fs::perms::owner_all); }

    /// Writes the package `name` into the read-only folder and closes the folder.
    fs::path package(const std::string& name,
                     const std::vector<testing_support::ZipFixtureEntry>& entries,
                     const std::function<void(const fs::path&)>& damage = {}) {
        fs::permissions(readOnly_, fs::perms::owner_all);
        const fs::path path = readOnly_ / name;
        testing_support::writeZipArchive(path, entries);
        if (damage) {
            damage(path);
        }
        fs::permissions(readOnly_, fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
        return path;
    }
    std::string snapshotBytes() const { return testing_support::readText(snapshot_); }

    TempDir dir_;
    fs::path snapshot_;
    fs::path readOnly_ = dir_ / "share";
};

struct Verb {
    const char* name;
    /// The arguments, "IN" standing for the input and "OUT" for the output folder.
    std::vector<std::string> args;
};

void PrintTo(const Verb& verb, std::ostream* out) {
    *out << verb.name;
}

std::vector<std::string> argumentsFor(const Verb& verb, const fs::path& input,
                                      const fs::path& out) {
    std::vector<std::string> args;
    for (const std::string& arg : verb.args) {
        if (arg == "IN") {
            args.push_back(input.string());
        } else if (arg.starts_with("OUT/")) {
            args.push_back((out / arg.substr(4)).string());
        } else {
            args.push_back(arg);
        }
    }
    return args;
}

const Verb kVerbs[] = {
    {"info", {"info", "IN"}},
    {"text", {"text", "IN"}},
    {"text of one page", {"text", "IN", "--page", "2"}},
    {"render", {"render", "IN", "--page", "2", "--dpi", "30", "-o", "OUT/page.png"}},
    {"render of every page on workers",
     {"render", "IN", "--pages", "ALL", "-j", "2", "--dpi", "20", "-o", "OUT/page-%d.png"}},
    {"pdf", {"pdf", "IN", "-o", "OUT/claim.pdf", "-j", "1"}},
    {"pdf in parts", {"pdf", "IN", "-o", "OUT/claim.pdf", "-j", "2"}},
};

class PackageInPlaceVerb : public PackageInPlace, public ::testing::WithParamInterface<Verb> {};

TEST_P(PackageInPlaceVerb, GivesWhatTheExpandedSnapshotGivesAndWritesNothingBesideIt) {
    const Verb& verb = GetParam();
    // Named in other cases than the package, as the expansion finds it.
    const fs::path vpz =
        package("Claim.vpz", {{"readme.txt", "not the snapshot"},
                              {.name = "CLAIM.VFP", .data = snapshotBytes(), .deflated = true}});
    const fs::path fromFile = dir_ / "out" / "file";
    const fs::path fromPackage = dir_ / "out" / "package";
    fs::create_directory(fromFile);
    fs::create_directory(fromPackage);

    const ProgramResult expected = snaptool(argumentsFor(verb, snapshot_, fromFile));
    ASSERT_EQ(expected.exitCode, 0) << expected.err;
    const std::vector<std::string> before = namesIn(readOnly_);
    const ProgramResult result = snaptool(argumentsFor(verb, vpz, fromPackage));

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(result.err, expected.err);
    EXPECT_EQ(filesIn(fromPackage), filesIn(fromFile));
    EXPECT_EQ(namesIn(readOnly_), before);
}

TEST_P(PackageInPlaceVerb, ABadPackageGivesTheExpansionsMessage) {
    const Verb& verb = GetParam();
    const std::string expandFailed = "Unable to Expand Compressed Preview File";
    const std::string snapshot = snapshotBytes();
    struct Case {
        const char* what;
        std::function<fs::path()> make;
        std::string firstErrorLine;
    };
    const Case cases[] = {
        {"no snapshot entry",
         [&] {
             return package("A.VPZ", {{"other.VFP", snapshot}});
         },
         "Error initializing input stream \"" + (readOnly_ / "A.VFP").string() + "\""},
        {"a damaged snapshot entry",
         [&] {
             return package("B.VPZ", {{"B.VFP", snapshot}}, [](const fs::path& path) {
                 testing_support::restateZipEntry(path, "B.VFP", {{}, 0x1234'5678U});
             });
         },
         "Error initializing input stream \"" + (readOnly_ / "B.VFP").string() + "\""},
        // 4 MiB of zeros deflated, claiming a thousand bytes.
        {"a snapshot entry holding more than it states",
         [&] {
             return package("C.VPZ",
                            {{.name = "C.VFP",
                              .data = std::string(std::size_t{4} << 20, '\0'),
                              .deflated = true}},
                            [](const fs::path& path) {
                                testing_support::restateZipEntry(path, "C.VFP", {1000, {}});
                            });
         },
         expandFailed},
        {"an encrypted snapshot entry",
         [&] {
             return package("D.VPZ", {{"D.VFP", snapshot, true}});
         },
         expandFailed},
        {"not a ZIP file",
         [&] {
             fs::permissions(readOnly_, fs::perms::owner_all);
             const fs::path path = readOnly_ / "E.VPZ";
             fs::copy_file(snapshot_, path); // a snapshot, only misnamed
             fs::permissions(readOnly_, fs::perms::owner_read | fs::perms::owner_exec);
             return path;
         },
         expandFailed},
        {"no package", [&] { return readOnly_ / "F.VPZ"; }, expandFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path vpz = c.make();
        const std::vector<std::string> before = namesIn(readOnly_);
        const fs::path out = dir_ / "out";
        const ProgramResult result = snaptool(argumentsFor(verb, vpz, out));
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_EQ(result.firstErrorLine(), c.firstErrorLine);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(namesIn(out), std::vector<std::string>{}) << "no output";
        EXPECT_EQ(namesIn(readOnly_), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Verbs, PackageInPlaceVerb, ::testing::ValuesIn(kVerbs),
                         [](const ::testing::TestParamInfo<Verb>& param) {
                             std::string name = param.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// A few bytes that claim four gigabytes, within the bounds: the memory is given as the data
// comes, so in a small address space the package is still found to hold less than it states.
TEST_F(PackageInPlace, AnEntryClaimingGigabytesIsNotGivenThemBeforeItsDataComes) {
    if (testing_support::kAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
    }
    const fs::path vpz = package("A.VPZ", {{"A.VFP", snapshotBytes()}}, [](const fs::path& path) {
        testing_support::restateZipEntry(path, "A.VFP", {0xFFFF'FFF0U, {}});
    });
    const ProgramResult result =
        testing_support::runProgramInAddressSpace(1000000, SNAPTOOL_PATH, {"info", vpz.string()});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.firstErrorLine(),
              "Error initializing input stream \"" + (readOnly_ / "A.VFP").string() + "\"");
}

} // namespace
