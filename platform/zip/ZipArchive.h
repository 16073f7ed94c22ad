// Reading ZIP archives from disk (on libzip): the entries, and the data of one entry extracted
// into a file or read into memory.
#pragma once

#include "platform/core/Errors.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct zip;
struct ValmorZipFunctions;

namespace platform {

class TStagingFolder;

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

/// An entry holds more data than the archive states or than the caller allowed.
class EZipLimitExceeded : public EZipError {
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
    /// The size of its data as the archive states it (0 when the archive does not say); the
    /// data itself may be longer or shorter, but no more than this is ever extracted.
    std::uint64_t size = 0;
};

/// An entry's data in a new file beside its target, not yet in place: commit() puts it there,
/// destruction without commit() removes it.
class TExtractedEntry {
public:
    TExtractedEntry(std::filesystem::path written, std::filesystem::path target,
                    std::uint64_t size);
    ~TExtractedEntry();
    TExtractedEntry(TExtractedEntry&& other) noexcept;
    TExtractedEntry& operator=(TExtractedEntry&&) = delete;
    TExtractedEntry(const TExtractedEntry&) = delete;
    TExtractedEntry& operator=(const TExtractedEntry&) = delete;

    const std::filesystem::path& target() const { return target_; }
    /// The bytes written.
    std::uint64_t size() const { return size_; }

    /// Renames the file over the target (a link there is replaced, never followed). Throws
    /// EZipError when that fails; the file is then removed.
    void commit();

private:
    std::filesystem::path written_;
    std::filesystem::path target_;
    std::uint64_t size_ = 0;
};

class TZipArchive {
public:
    /// Opens an archive for reading; fails with EZipError when it is missing or not a ZIP file.
    explicit TZipArchive(const std::filesystem::path& path);
    ~TZipArchive();
    TZipArchive(const TZipArchive&) = delete;
    TZipArchive& operator=(const TZipArchive&) = delete;

    const std::vector<TZipEntry>& entries() const { return entries_; }

    /// Writes the entry's data, flushed to the disk, to a new file in `staging` (the folder of
    /// `target`) and leaves it there for the caller to commit. Data past the entry's stated
    /// size or past `maxBytes` is neither read nor written: the entry throws
    /// EZipLimitExceeded. A damaged entry (bad checksum, bad compressed data, less data than
    /// stated) throws EZipEntryDamaged, an encrypted one EZipEntryEncrypted, a failed write
    /// EZipError. Nothing is left behind when it throws.
    TExtractedEntry extractBeside(const TZipEntry& entry, const std::filesystem::path& target,
                                  std::uint64_t maxBytes, TStagingFolder& staging) const;

    /// The entry's data in memory. An entry that states more than `maxBytes` throws
    /// EZipLimitExceeded before anything is allocated or read; otherwise it fails as
    /// extractBeside() does, with nothing written anywhere. The memory held grows with the
    /// data read, never past the stated size.
    std::vector<std::uint8_t> read(const TZipEntry& entry, std::uint64_t maxBytes) const;

private:
    /// Hands the entry's data, checked as extractBeside() states, to `consume` in pieces;
    /// gives the bytes handed over.
    std::uint64_t readData(const TZipEntry& entry, std::uint64_t maxBytes,
                           const std::function<void(const char*, std::size_t)>& consume) const;

    const ValmorZipFunctions* zip_;
    zip* archive_ = nullptr;
    std::vector<TZipEntry> entries_;
};

} // namespace platform
