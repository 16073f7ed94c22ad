// Enhanced metafiles written by many Windows programs, damaged files and EMF+ files: every one
// plays to its end without a crash, a hang or a read outside the file (the sanitizer builds
// check the last). Runs where the shared fixture folder exists, beside the sources or named by
// VALMOR_SHARED_DIR.
#include "platform/pictures/Metafile.h"
#include "tests/platform/pictures/PictureTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace pictures_test;
namespace fs = std::filesystem;

fs::path fixtureFolder() {
    fs::path shared = testing_support::sourceDir() / ".." / "shared";
    if (const char* dir = std::getenv("VALMOR_SHARED_DIR")) {
        shared = dir;
    }
    return shared / "fixtures" / "emf-third-party";
}

std::vector<fs::path> emfFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    if (fs::is_directory(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".emf") {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

/// Plays the file into a 160 × 120 box and tells whether anything was drawn; false also for
/// a file that is not a metafile at all.
bool plays(const fs::path& file) {
    platform::TMetafile metafile;
    try {
        metafile.loadFromBytes(testing_support::readFile(file));
    } catch (const platform::EInvalidGraphic&) {
        return false;
    }
    platform::gdi::RasterSurface surface(200, 160);
    metafile.stretchDraw(surface, {20, 20, 180, 140});
    return countPixels(surface, {0, 0, 200, 160}, kWhite) < 200 * 160;
}

TEST(ThirdPartyEmf, EveryFilePlaysAndTheUndamagedOnesDraw) {
    const fs::path folder = fixtureFolder();
    if (!fs::is_directory(folder)) {
        GTEST_SKIP() << "no shared EMF fixtures at " << folder;
    }
    ensureGuiApplication();
    const std::vector<fs::path> main = emfFiles(folder / "main");
    ASSERT_FALSE(main.empty());
    std::vector<std::string> blank;
    for (const fs::path& file : main) {
        SCOPED_TRACE(file.filename().string());
        if (!plays(file)) {
            blank.push_back(file.filename().string());
        }
    }
    // Written by real programs, each of them draws something in its box, except two that
    // hold nothing to draw: test-030 only selects stock objects, test-038 has only EMF+
    // comments and no EMF records to fall back on.
    EXPECT_EQ(blank, (std::vector<std::string>{"test-030.emf", "test-038.emf"}));

    for (const char* damaged : {"corrupted", "emfplus"}) {
        for (const fs::path& file : emfFiles(folder / damaged)) {
            SCOPED_TRACE(file.filename().string());
            plays(file); // must return: no crash, no hang, no read out of bounds
        }
    }
}

} // namespace
