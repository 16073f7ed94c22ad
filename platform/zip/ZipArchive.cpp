#include "platform/zip/ZipArchive.h"

#include "platform/core/PrivateModule.h"
#include "platform/zip/StagingFolder.h"
#include "platform/zip/ZipModule.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

/// libzip's functions, from the module that links it; null when the module is missing.
const ValmorZipFunctions* zipLibrary() {
    using Table = decltype(&valmor_zip_functions);
    // Resolved once, on first use. A null result is remembered as well, so a missing module is not
    // looked for again.
    static const ValmorZipFunctions* const functions = [] {
        const auto table = reinterpret_cast<Table>(loadPrivateModuleSymbol(
            {VALMOR_ZIP_MODULE_FROM_PROGRAM, VALMOR_ZIP_MODULE_BUILT, VALMOR_BUILD_TREE},
            kValmorZipSymbol));
        return table != nullptr ? table() : nullptr;
    }();
    return functions;
}

/// What an entry read into memory is given at first, however much more it states.
constexpr std::size_t kInitialReadBuffer = std::size_t{16} << 20;

struct ZipFileCloser {
    const ValmorZipFunctions* zip;
    void operator()(zip_file_t* file) const { zip->close(file); }
};

// Reads errno, so it must be called before anything else can change the failed call's value.
[[noreturn]] void throwWriteError(const std::filesystem::path& target) {
    throw EZipError("Cannot write \"" + target.string() + "\": " + std::strerror(errno));
}

} // namespace

TZipArchive::TZipArchive(const std::filesystem::path& path)
    : zip_(zipLibrary()) {
    if (zip_ == nullptr) {
        throw EZipError("Cannot open archive \"" + path.string() +
                        "\": the module that reads ZIP archives is missing");
    }
    int error = 0;
    archive_ = zip_->open(path.c_str(), ZIP_RDONLY, &error);
    if (archive_ == nullptr) {
        zip_error_t detail;
        zip_->errorInit(&detail, error);
        // The text is copied into the message before errorFini releases the error it comes from.
        const std::string message =
            "Cannot open archive \"" + path.string() + "\": " + zip_->errorText(&detail);
        zip_->errorFini(&detail);
        throw EZipError(message);
    }
    const zip_int64_t count = zip_->entryCount(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_->statInit(&stat);
        if (zip_->statIndex(archive_, index, ZIP_FL_ENC_GUESS, &stat) != 0 ||
            (stat.valid & ZIP_STAT_NAME) == 0) {
            // Skipped entries leave gaps, so a position in entries_ may differ from the libzip
            // index stored in the entry; extraction uses the stored index.
            continue;
        }
        TZipEntry entry;
        entry.index = index;
        entry.name = stat.name;
        // ZIP has no separate directory type here; a trailing slash in the name marks one.
        entry.directory = !entry.name.empty() && entry.name.back() == '/';
        entry.encrypted =
            (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE;
        // An unknown size is recorded as 0, so 0 does not prove that the entry is empty.
        entry.size = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
        entries_.push_back(std::move(entry));
    }
}

TZipArchive::~TZipArchive() {
    // Closes the archive without writing anything back, as fits one opened read-only.
    zip_->discard(archive_);
}

TExtractedEntry::TExtractedEntry(std::filesystem::path written, std::filesystem::path target,
                                 std::uint64_t size)
    : written_(std::move(written))
    , target_(std::move(target))
    , size_(size) {}

// Emptying the source's path leaves one owner, so the moved-from object does not delete the file.
TExtractedEntry::TExtractedEntry(TExtractedEntry&& other) noexcept
    : written_(std::exchange(other.written_, {}))
    , target_(std::move(other.target_))
    , size_(other.size_) {}

TExtractedEntry::~TExtractedEntry() {
    if (!written_.empty()) {
        ::unlink(written_.c_str());
    }
}

void TExtractedEntry::commit() {
    // rename replaces an existing target in one step. If it fails, the path stays set and the
    // destructor removes the temporary.
    if (::rename(written_.c_str(), target_.c_str()) != 0) {
        throwWriteError(target_);
    }
    written_.clear();
}

TExtractedEntry TZipArchive::extractBeside(const TZipEntry& entry,
                                           const std::filesystem::path& target,
                                           std::uint64_t maxBytes, TStagingFolder& staging) const {
    TStagedFile out = staging.create(target);
    const std::uint64_t written = readData(
        entry, maxBytes, [&out](const char* data, std::size_t size) { out.write(data, size); });
    return {out.finish(), target, written};
}

std::vector<std::uint8_t> TZipArchive::read(const TZipEntry& entry, std::uint64_t maxBytes) const {
    std::vector<std::uint8_t> bytes;
    // The stated size is checked before it sizes the buffer, and no more than it is ever read.
    if (entry.size > maxBytes || entry.size > bytes.max_size()) {
        throw EZipLimitExceeded("The entry \"" + entry.name + "\" states more than " +
                                std::to_string(maxBytes) + " bytes");
    }
    // Yet a stated size costs nothing to claim: the buffer grows with the data that really
    // comes, up to the stated size and never past it, so a small package that claims gigabytes
    // is not given them.
    const auto stated = static_cast<std::size_t>(entry.size);
    bytes.reserve(std::min(stated, kInitialReadBuffer));
    readData(entry, maxBytes, [&bytes, stated](const char* data, std::size_t size) {
        const std::size_t needed = bytes.size() + size; // never past `stated`: readData stops
        if (needed > bytes.capacity()) {
            bytes.reserve(std::min(stated, std::max(needed, 2 * bytes.capacity())));
        }
        bytes.insert(bytes.end(), data, data + size);
    });
    return bytes;
}

std::uint64_t
TZipArchive::readData(const TZipEntry& entry, std::uint64_t maxBytes,
                      const std::function<void(const char*, std::size_t)>& consume) const {
    if (entry.encrypted) {
        throw EZipEntryEncrypted("The entry \"" + entry.name + "\" is encrypted");
    }
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_->openIndex(archive_, entry.index, 0),
                                                    ZipFileCloser{zip_});
    if (!file) {
        const int code = zip_->errorCode(zip_->error(archive_));
        if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP) {
            throw EZipEntryEncrypted("The entry \"" + entry.name + "\" is encrypted");
        }
        throw EZipEntryDamaged("The entry \"" + entry.name + "\" cannot be read");
    }
    // A few compressed bytes can inflate to any size whatever the archive states: the data is
    // read no further than the stated size, so a lying entry costs no more than an honest one.
    const bool statedSizeBounds = entry.size <= maxBytes;
    const std::uint64_t bound = std::min(entry.size, maxBytes);
    std::uint64_t done = 0;
    char buffer[64 * 1024];
    for (;;) {
        // One byte past the bound is asked for, to tell data that ends there from data that
        // goes on. Reading on to the end is what has libzip check the checksum.
        const std::uint64_t room = bound - done;
        const std::size_t wanted =
            room < sizeof buffer ? static_cast<std::size_t>(room) + 1 : sizeof buffer;
        const zip_int64_t n = zip_->read(file.get(), buffer, wanted);
        if (n < 0) {
            throw EZipEntryDamaged("The entry \"" + entry.name + "\" is damaged");
        }
        if (n == 0) {
            break;
        }
        const auto size = static_cast<std::uint64_t>(n);
        if (size > room) {
            throw EZipLimitExceeded(
                "The entry \"" + entry.name + "\" holds more than " +
                (statedSizeBounds ? "the " + std::to_string(bound) + " bytes the archive states"
                                  : std::to_string(bound) + " bytes"));
        }
        consume(buffer, static_cast<std::size_t>(n));
        done += size;
    }
    // libzip checks the checksum at the end, not the length.
    if (done != entry.size) {
        throw EZipEntryDamaged("The entry \"" + entry.name +
                               "\" holds less than the archive states");
    }
    return done;
}

} // namespace platform
