// Reading ZIP archives from disk (on libzip): the entries and the extraction of one entry into
// a file.
#pragma once

#include "platform/core/Errors.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct zip;

namespace platform {

/// The archive could not be opened or read, or an entry could not be written.
class EZipError : public Exception {
public:
    using Exception::Exception;
};

/// An entry's data is damaged (bad checksum, bad compressed data).
class EZipEntryDamaged : public EZipError {
public:
    using EZipError::EZipError;
};

/// An entry is encrypted and no password is set.
class EZipEntryEncrypted : public EZipError {
public:
    using EZipError::EZipError;
};

struct TZipEntry {
    std::uint64_t index = 0;
    /// The stored name, converted to UTF-8 (names without the UTF-8 flag are taken as the OEM
    /// code page 437).
    std::string name;
    bool directory = false;
    bool encrypted = false;
};

class TZipArchive {
public:
    /// Opens an archive for reading; fails with EZipError when it is missing or not a ZIP file.
    explicit TZipArchive(const std::filesystem::path& path);
    ~TZipArchive();
    TZipArchive(const TZipArchive&) = delete;
    TZipArchive& operator=(const TZipArchive&) = delete;

    const std::vector<TZipEntry>& entries() const { return entries_; }

    /// Writes the entry's data to `target`, replacing an existing file (read-only ones too).
    /// The data goes to a new file beside the target that replaces it only when the entry has
    /// been read completely and its checksum matched, so a damaged entry leaves nothing behind
    /// and a link at the target is replaced, never followed.
    void extract(const TZipEntry& entry, const std::filesystem::path& target) const;

private:
    zip* archive_ = nullptr;
    std::vector<TZipEntry> entries_;
};

} // namespace platform
