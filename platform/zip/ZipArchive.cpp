/*
 * Lists and extracts the entries of a ZIP archive through a table of libzip functions taken from a
 * separately loaded module. The constructor opens the archive and fills the entry list. Extraction
 * streams an entry into a temporary file beside its target, and commit renames that file into
 * place, so the target never holds a half-written entry. Until the commit, the temporary belongs
 * first to a PendingFile and then to a TExtractedEntry, and whichever holds it deletes it on
 * destruction.
 */
#include "platform/zip/ZipArchive.h"

#include "platform/core/PrivateModule.h"
#include "platform/zip/ZipModule.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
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

struct ZipFileCloser {
    const ValmorZipFunctions* zip;
    void operator()(zip_file_t* file) const { zip->close(file); }
};

// Reads errno, so it must be called before anything else can change the failed call's value.
[[noreturn]] void throwWriteError(const std::filesystem::path& target) {
    throw EZipError("Cannot write \"" + target.string() + "\": " + std::strerror(errno));
}

/// A file being written beside its target; removed unless handed on.
class PendingFile {
public:
    explicit PendingFile(const std::filesystem::path& target)
        : target_(target) {
        // The temporary sits in the target's own directory because rename works only within one
        // file system.
        std::string pattern = (target.parent_path() / ".expand-XXXXXX").string();
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ < 0) {
            throw EZipError("Cannot create \"" + target.string() + "\": " + std::strerror(errno));
        }
        path_ = pattern;
        // The mask can be read only by setting it, hence the second call to restore it. mkostemp
        // creates the file for its owner alone; with a mask of 022 the mode becomes 0644, as for
        // an ordinarily created file.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd_, 0666 & ~mask);
    }
    ~PendingFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (!path_.empty()) {
            ::unlink(path_.c_str());
        }
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // One write may take only part of the data, so the loop advances by what was accepted and
    // repeats a call interrupted by a signal.
    void write(const char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t n = ::write(fd_, data, size);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                throwWriteError(target_);
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
    }

    /// Flushes and closes the file and gives up its removal: the caller owns it from now on.
    std::filesystem::path finish() {
        const int fd = fd_;
        // Cleared first so that the destructor does not close the descriptor a second time if a
        // step below throws. The path is still set then, so the file is removed.
        fd_ = -1;
        if (::fsync(fd) != 0) {
            // close may overwrite errno, and the message should report why fsync failed.
            const int error = errno;
            ::close(fd);
            errno = error;
            throwWriteError(target_);
        }
        if (::close(fd) != 0) {
            throwWriteError(target_);
        }
        // An empty path tells the destructor that there is nothing left to delete.
        return std::exchange(path_, {});
    }

private:
    std::filesystem::path target_;
    std::filesystem::path path_;
    int fd_ = -1;
};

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

void TZipArchive::extract(const TZipEntry& entry, const std::filesystem::path& target) const {
    // The largest 64-bit value serves as no limit.
    extractBeside(entry, target, std::numeric_limits<std::uint64_t>::max()).commit();
}

// The entry must come from this archive, since it is opened by its index. Any exception on the way
// destroys the PendingFile and with it the partial output.
TExtractedEntry TZipArchive::extractBeside(const TZipEntry& entry,
                                           const std::filesystem::path& target,
                                           std::uint64_t maxBytes) const {
    if (entry.encrypted) {
        throw EZipEntryEncrypted("The entry \"" + entry.name + "\" is encrypted");
    }
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_->openIndex(archive_, entry.index, 0),
                                                    ZipFileCloser{zip_});
    if (!file) {
        // Encryption that shows up only on opening is reported with the same exception as that
        // found in the listing.
        const int code = zip_->errorCode(zip_->error(archive_));
        if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP) {
            throw EZipEntryEncrypted("The entry \"" + entry.name + "\" is encrypted");
        }
        throw EZipEntryDamaged("The entry \"" + entry.name + "\" cannot be read");
    }
    PendingFile out(target);
    std::uint64_t written = 0;
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t n = zip_->read(file.get(), buffer, sizeof buffer);
        if (n < 0) {
            throw EZipEntryDamaged("The entry \"" + entry.name + "\" is damaged");
        }
        if (n == 0) {
            break;
        }
        const auto size = static_cast<std::uint64_t>(n);
        // written never exceeds maxBytes, so the subtraction cannot wrap, whereas adding size to
        // written could. With a limit of 100000 and 65536 bytes written, 34464 remain, and a block
        // of 40000 throws before any of it reaches the file.
        if (size > maxBytes - written) {
            throw EZipLimitExceeded("The entry \"" + entry.name + "\" holds more than " +
                                    std::to_string(maxBytes) + " bytes");
        }
        out.write(buffer, static_cast<std::size_t>(n));
        written += size;
    }
    return {out.finish(), target, written};
}

} // namespace platform
