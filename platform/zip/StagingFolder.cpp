#include "platform/zip/StagingFolder.h"

#include "platform/core/UnheldLock.h"
#include "platform/zip/ZipArchive.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRunPrefix = ".expand-";
constexpr std::size_t kRunNameSize = kRunPrefix.size() + kUniqueLetters;
/// Tries at names or locks that another process took first before giving up.
constexpr int kAttempts = 8;

[[noreturn]] void throwFailure(const char* what, const fs::path& target) {
    throw EZipError(std::string(what) + " \"" + target.string() + "\": " + std::strerror(errno));
}

/// The run a name belongs to: the name itself for a run's lock file (which is also the name an
/// expansion of an earlier version gave every file it wrote), the lock file's name for one of
/// the run's files; none for any other name.
std::optional<std::string> runOf(const std::string& name) {
    if (name.size() < kRunNameSize || name.compare(0, kRunPrefix.size(), kRunPrefix) != 0 ||
        !IsUniqueLetters(std::string_view(name).substr(kRunPrefix.size(), kUniqueLetters))) {
        return std::nullopt;
    }
    if (name.size() == kRunNameSize) {
        return name;
    }
    const std::string_view number = std::string_view(name).substr(kRunNameSize + 1);
    if (name[kRunNameSize] != '.' || number.empty() || number.size() > 20) {
        return std::nullopt;
    }
    for (const char c : number) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    return name.substr(0, kRunNameSize);
}

void removeFile(const fs::path& path) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode)) {
        ::unlink(path.c_str());
    }
}

/// Removes a run's files and its lock file when no process holds the lock. The lock file is
/// opened, or made when a dead run got as far as removing it, so that no new run can take its
/// name while the files named after it go.
void removeIfDead(const fs::path& folder, const std::string& run,
                  const std::vector<std::string>& files) {
    const fs::path lock = folder / run;
    const int fd = LockIfUnheld(lock, true);
    if (fd < 0) {
        return;
    }
    for (const std::string& file : files) {
        removeFile(folder / file);
    }
    ::unlink(lock.c_str());
    ::close(fd);
}

void removeDeadRuns(const fs::path& folder) {
    std::map<std::string, std::vector<std::string>> runs;
    std::error_code error;
    const fs::directory_iterator end;
    for (fs::directory_iterator entry(folder, error); !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (const auto run = runOf(name)) {
            auto& files = runs[*run];
            if (name != *run) {
                files.push_back(name);
            }
        }
    }
    for (const auto& [run, files] : runs) {
        removeIfDead(folder, run, files);
    }
}

/// Gives a file opened with O_TMPFILE the name `path`. Through /proc any process may; without
/// /proc, AT_EMPTY_PATH needs a privilege or a recent kernel.
bool linkUnnamed(int fd, const fs::path& path) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
    if (errno != ENOENT) {
        return false;
    }
    return ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
}

} // namespace

TStagingFolder::TStagingFolder(fs::path folder, bool unnamedFiles)
    : folder_(folder.empty() ? fs::path(".") : std::move(folder))
    , unnamedFiles_(unnamedFiles) {
    removeDeadRuns(folder_);
}

TStagingFolder::~TStagingFolder() {
    if (lockFd_ >= 0) {
        // Removed while still locked: no other run can take it for a dead one's in between.
        ::unlink(lockPath_.c_str());
        ::close(lockFd_);
    }
}

fs::path TStagingFolder::nextName(const fs::path& target) {
    if (lockFd_ < 0) {
        // Another expansion may take the new lock file for a dead run's before it is locked.
        THeldFile run =
            CreateHeldFile((folder_ / (std::string(kRunPrefix) + "XXXXXX")).string(), kAttempts);
        if (run.fd < 0) {
            errno = run.error;
            throwFailure("Cannot create", target);
        }
        lockFd_ = run.fd;
        lockPath_ = std::move(run.path);
    }
    return lockPath_.string() + "." + std::to_string(++named_);
}

TStagedFile TStagingFolder::create(const fs::path& target) {
    // 0666 less the umask, as for any file a program writes.
    const int unnamed =
        unnamedFiles_ ? ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1;
    if (unnamed >= 0) {
        return {*this, target, unnamed, {}};
    }
    // The file system cannot hold a file without a name (or the kernel does not know how).
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        fs::path path = nextName(target);
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return {*this, target, fd, std::move(path)};
        }
        if (errno != EEXIST) {
            break;
        }
    }
    throwFailure("Cannot create", target);
}

TStagedFile::TStagedFile(TStagingFolder& staging, fs::path target, int fd, fs::path path)
    : staging_(&staging)
    , target_(std::move(target))
    , fd_(fd)
    , path_(std::move(path)) {}

TStagedFile::TStagedFile(TStagedFile&& other) noexcept
    : staging_(other.staging_)
    , target_(std::move(other.target_))
    , fd_(std::exchange(other.fd_, -1))
    , path_(std::exchange(other.path_, {})) {}

TStagedFile::~TStagedFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!path_.empty()) {
        ::unlink(path_.c_str());
    }
}

void TStagedFile::write(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throwFailure("Cannot write", target_);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

fs::path TStagedFile::finish() {
    if (::fsync(fd_) != 0) {
        throwFailure("Cannot write", target_);
    }
    for (int attempt = 0; path_.empty() && attempt < kAttempts; ++attempt) {
        fs::path path = staging_->nextName(target_);
        if (linkUnnamed(fd_, path)) {
            path_ = std::move(path);
        } else if (errno != EEXIST) {
            throwFailure("Cannot write", target_);
        }
    }
    if (path_.empty()) {
        errno = EEXIST;
        throwFailure("Cannot write", target_);
    }
    if (::close(std::exchange(fd_, -1)) != 0) {
        throwFailure("Cannot write", target_);
    }
    return std::exchange(path_, {});
}

} // namespace platform
