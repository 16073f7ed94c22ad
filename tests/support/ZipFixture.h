// Writes ZIP archives for tests with libzip.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ZipFixtureEntry {
    std::string name;
    std::string data;
    bool encrypted = false;
    /// Deflated rather than stored.
    bool deflated = false;
};

/// Entries are stored uncompressed unless they ask to be deflated, so that a test can find and
/// damage their data.
void writeZipArchive(const std::filesystem::path& path,
                     const std::vector<ZipFixtureEntry>& entries);

/// What an archive states of an entry in place of the truth; an empty field stays as written.
struct ZipEntryStatement {
    std::optional<std::uint32_t> size;
    std::optional<std::uint32_t> crc;
};

/// Rewrites the uncompressed size and the checksum that the local and the central header of the
/// entry `name` state, as a lying or damaged package would.
void restateZipEntry(const std::filesystem::path& path, const std::string& name,
                     const ZipEntryStatement& statement);

} // namespace testing_support
