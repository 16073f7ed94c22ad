#include "platform/zip/ZipArchive.h"

#include "platform/zip/StagingFolder.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipFixture.h"
#include "tests/support/ZipOutcome.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max();

using Outcome = testing_support::ZipOutcome;
using testing_support::zipOutcomeOf;

/// Extracts the archive's only entry under a file size limit of `fileSizeLimit` bytes, past
/// which every write fails (as on a full disk): an extraction that wrote more than that ends
/// in a failed write, never in the limit of the entry.
Outcome extractUnderFileSizeLimit(const fs::path& package, std::uint64_t maxBytes,
                                  rlim_t fileSizeLimit, std::uint64_t& written) {
    const platform::TZipArchive archive(package);
    platform::TStagingFolder staging(package.parent_path());
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = fileSizeLimit;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const Outcome outcome = zipOutcomeOf([&] {
        const platform::TExtractedEntry entry = archive.extractBeside(
            archive.entries().at(0), package.parent_path() / "out", maxBytes, staging);
        written = entry.size();
    });
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    return outcome;
}

TEST(ZipArchive, NoMoreThanAnEntrysStatedSizeOrTheCallersBoundIsWritten) {
    const std::string thousand(1000, 's');
    struct Case {
        const char* what;
        std::string data;
        std::optional<std::uint32_t> statedSize;
        std::uint64_t maxBytes;
        Outcome outcome;
    };
    const Case cases[] = {
        {"as stated, at the bound", thousand, {}, 1000, Outcome::Taken},
        {"as stated, unbounded", thousand, {}, kUnbounded, Outcome::Taken},
        {"as stated, past the bound", thousand, {}, 999, Outcome::LimitExceeded},
        // 4 MiB of zeros that claim a thousand bytes.
        {"inflating past its stated size", std::string(std::size_t{4} << 20, '\0'), 1000,
         kUnbounded, Outcome::LimitExceeded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir dir;
        const fs::path package = dir / "A1.VPZ";
        testing_support::writeZipArchive(package,
                                         {{.name = "A1.VFP", .data = c.data, .deflated = true}});
        if (c.statedSize) {
            testing_support::restateZipEntry(package, "A1.VFP", {c.statedSize, {}});
        }
        std::uint64_t written = 0;
        EXPECT_EQ(extractUnderFileSizeLimit(package, c.maxBytes, 1000, written), c.outcome);
        if (c.outcome == Outcome::Taken) {
            EXPECT_EQ(written, c.data.size());
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
            << "nothing but the package is left";
    }
}

/// Reads the archive's only entry into memory; `bytes` gets its data when it is read.
Outcome readIntoMemory(const fs::path& package, std::uint64_t maxBytes, std::string& bytes) {
    const platform::TZipArchive archive(package);
    return zipOutcomeOf([&] {
        const std::vector<std::uint8_t> data = archive.read(archive.entries().at(0), maxBytes);
        bytes.assign(data.begin(), data.end());
    });
}

TEST(ZipArchive, AnEntryReadIntoMemoryIsCheckedAsAnExtractedOne) {
    const std::string thousand(1000, 's');
    // 4 MiB of zeros deflate to 4 KiB.
    const std::string inflating(std::size_t{4} << 20, '\0');
    const std::uint32_t thousandsChecksum = static_cast<std::uint32_t>(::crc32(
        0, reinterpret_cast<const Bytef*>(thousand.data()), static_cast<uInt>(thousand.size())));
    struct Case {
        const char* what;
        testing_support::ZipFixtureEntry entry;
        testing_support::ZipEntryStatement statement;
        std::uint64_t maxBytes;
        Outcome outcome;
    };
    const Case cases[] = {
        {"stored, as stated", {.name = "A1.VFP", .data = thousand}, {}, 1000, Outcome::Taken},
        {"deflated, as stated",
         {.name = "A1.VFP", .data = thousand, .deflated = true},
         {},
         kUnbounded,
         Outcome::Taken},
        {"empty", {.name = "A1.VFP", .data = ""}, {}, 0, Outcome::Taken},
        {"stating more than the bound",
         {.name = "A1.VFP", .data = thousand},
         {},
         999,
         Outcome::LimitExceeded},
        {"inflating past its stated size",
         {.name = "A1.VFP", .data = inflating, .deflated = true},
         {1000, thousandsChecksum},
         kUnbounded,
         Outcome::LimitExceeded},
        {"stored past its stated size",
         {.name = "A1.VFP", .data = thousand},
         {10, {}},
         kUnbounded,
         Outcome::LimitExceeded},
        // Four gigabytes claimed by a few bytes: none of it is given before the data comes.
        {"holding far less than it states",
         {.name = "A1.VFP", .data = thousand, .deflated = true},
         {0xFFFF'FFF0U, {}},
         kUnbounded,
         Outcome::Damaged},
        {"whose checksum does not match",
         {.name = "A1.VFP", .data = thousand, .deflated = true},
         {{}, thousandsChecksum ^ 1U},
         kUnbounded,
         Outcome::Damaged},
        {"encrypted",
         {.name = "A1.VFP", .data = thousand, .encrypted = true},
         {},
         kUnbounded,
         Outcome::Encrypted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir dir;
        const fs::path package = dir / "A1.VPZ";
        testing_support::writeZipArchive(package, {c.entry});
        if (c.statement.size || c.statement.crc) {
            testing_support::restateZipEntry(package, c.entry.name, c.statement);
        }
        std::string bytes;
        EXPECT_EQ(readIntoMemory(package, c.maxBytes, bytes), c.outcome);
        if (c.outcome == Outcome::Taken) {
            EXPECT_EQ(bytes, c.entry.data);
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
            << "nothing is written beside the package";
    }
}

} // namespace
