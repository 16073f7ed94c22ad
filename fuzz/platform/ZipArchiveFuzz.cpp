// Any bytes as a package: reading it and extracting its entries fails only as a ZIP error,
// never writes more than an entry states or the bound allows, and leaves nothing behind. An
// entry read into memory gives what its extraction writes, or fails as the extraction does.
#include "platform/zip/StagingFolder.h"
#include "platform/zip/ZipArchive.h"
#include "tests/support/ZipOutcome.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

/// What one entry may write: inputs of a few kilobytes can inflate to gigabytes.
constexpr std::uint64_t kMaxBytes = std::uint64_t{1} << 20;
/// Entries tried per input, so that a long central directory costs no more than a few.
constexpr int kMaxEntries = 16;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

/// A folder of the process's own, removed when it ends.
class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "valmor-fuzz-zip-XXXXXX").string();
        require(::mkdtemp(pattern.data()) != nullptr);
        path_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

using testing_support::ZipOutcome;
using testing_support::zipOutcomeOf;

std::vector<std::uint8_t> contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void extractAll(const fs::path& package) {
    const platform::TZipArchive archive(package);
    platform::TStagingFolder staging(package.parent_path());
    const fs::path target = package.parent_path() / "entry";
    int tried = 0;
    for (const platform::TZipEntry& entry : archive.entries()) {
        if (++tried > kMaxEntries) {
            break;
        }
        std::optional<std::vector<std::uint8_t>> extracted;
        const ZipOutcome extraction = zipOutcomeOf([&] {
            platform::TExtractedEntry written =
                archive.extractBeside(entry, target, kMaxBytes, staging);
            require(written.size() == entry.size && written.size() <= kMaxBytes);
            written.commit();
            extracted = contentOf(target);
            fs::remove(target);
        });
        // A failure of the archive itself, or of a write, ends the walk, as it ends a reader's.
        if (extraction == ZipOutcome::OtherFailure) {
            return;
        }
        std::vector<std::uint8_t> read;
        const ZipOutcome reading = zipOutcomeOf([&] { read = archive.read(entry, kMaxBytes); });
        if (reading == ZipOutcome::OtherFailure) {
            return;
        }
        if (entry.size > kMaxBytes) {
            // Refused on what it states, before its data is looked at.
            require(reading == ZipOutcome::LimitExceeded);
            continue;
        }
        require(reading == extraction);
        require(reading != ZipOutcome::Taken || read == *extracted);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Folder folder;
    const fs::path package = folder.path() / "A1.VPZ";
    {
        std::ofstream out(package, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        extractAll(package);
    } catch (const platform::EZipError&) {
    }
    int left = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) {
        ++left;
    }
    require(left == 1);
    return 0;
}
