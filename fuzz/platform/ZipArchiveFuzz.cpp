// Any bytes as a package: reading it and extracting its entries fails only as a ZIP error,
// never writes more than an entry states or the bound allows, and leaves nothing behind.
#include "platform/zip/StagingFolder.h"
#include "platform/zip/ZipArchive.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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

void extractAll(const fs::path& package) {
    const platform::TZipArchive archive(package);
    platform::TStagingFolder staging(package.parent_path());
    int tried = 0;
    for (const platform::TZipEntry& entry : archive.entries()) {
        if (++tried > kMaxEntries) {
            break;
        }
        try {
            const platform::TExtractedEntry extracted =
                archive.extractBeside(entry, package.parent_path() / "entry", kMaxBytes, staging);
            require(extracted.size() == entry.size && extracted.size() <= kMaxBytes);
        } catch (const platform::EZipError&) {
        }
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
