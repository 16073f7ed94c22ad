// Writes ZIP archives for tests with libzip.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct ZipFixtureEntry {
    std::string name;
    std::string data;
    bool encrypted = false;
};

/// Entries are stored uncompressed, so that a test can find and damage their data.
void writeZipArchive(const std::filesystem::path& path,
                     const std::vector<ZipFixtureEntry>& entries);

} // namespace testing_support
