#include "platform/ini/AtomicFile.h"

#include "platform/core/UnheldLock.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

[[noreturn]] void throwErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwErrno("write");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::filesystem::path resolveLinks(const std::filesystem::path& target) {
    std::error_code error;
    if (std::filesystem::is_symlink(target, error)) {
        auto real = std::filesystem::canonical(target, error);
        if (!error) {
            return real;
        }
    }
    return target;
}

// Makes the rename itself durable; a folder that cannot be synced loses nothing already renamed.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string temporaryPrefix(const std::filesystem::path& target) {
    return "." + target.filename().string() + ".";
}

bool isTemporaryName(const std::string& name, const std::string& prefix) {
    return name.size() == prefix.size() + kUniqueLetters &&
           name.compare(0, prefix.size(), prefix) == 0 &&
           IsUniqueLetters(std::string_view(name).substr(prefix.size()));
}

// A temporary file's writer holds an exclusive lock on it from creation to rename, and the
// kernel drops the lock when the writer dies: a file whose lock can be taken is stale.
void removeIfStale(const std::filesystem::path& path) {
    const int fd = LockIfUnheld(path, false);
    if (fd >= 0) {
        ::unlink(path.c_str());
        ::close(fd);
    }
}

// Removes the temporary file unless it has been renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& target) {
        // mkstemp creates the file with mode 0600 whatever the umask is.
        THeldFile held = CreateHeldFile(
            (target.parent_path() / (temporaryPrefix(target) + "XXXXXX")).string(), 8);
        if (held.fd < 0) {
            throw std::system_error(held.error, std::generic_category(), held.failedCall);
        }
        fd_ = held.fd;
        path_ = std::move(held.path);
    }
    ~TemporaryFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (!renamed_) {
            ::unlink(path_.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_; }

    void close() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            throwErrno("close");
        }
    }

    void renameTo(const std::filesystem::path& target) {
        if (::rename(path_.c_str(), target.c_str()) != 0) {
            throwErrno("rename");
        }
        renamed_ = true;
    }

private:
    std::string path_;
    int fd_ = -1;
    bool renamed_ = false;
};

} // namespace

void replaceFileAtomically(const std::filesystem::path& target, std::string_view content,
                           const FileWriteFunction& write) {
    const std::filesystem::path real = resolveLinks(target);

    struct stat old {};
    const bool existed = ::stat(real.c_str(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode)) {
        throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                                "not a regular file");
    }
    // The private-profile functions refuse a read-only file; so do we, although the rename
    // alone would get past it.
    if (existed && ::access(real.c_str(), W_OK) != 0) {
        throwErrno("access");
    }

    removeStaleTemporaryFiles(real);
    TemporaryFile temporary(real);
    if (existed) {
        // Keep the owner and group where we may; the mode stays owner read and write only, as
        // mkstemp made it, so a file once readable by others is no longer.
        [[maybe_unused]] const int ignored = ::fchown(temporary.fd(), old.st_uid, old.st_gid);
    }
    if (write) {
        write(temporary.fd(), content);
    } else {
        writeAll(temporary.fd(), content);
    }
    if (::fsync(temporary.fd()) != 0) {
        throwErrno("fsync");
    }
    temporary.close();
    temporary.renameTo(real);
    syncFolder(real.parent_path().empty() ? std::filesystem::path(".") : real.parent_path());
}

void removeStaleTemporaryFiles(const std::filesystem::path& target) {
    const std::filesystem::path real = resolveLinks(target);
    const std::filesystem::path folder =
        real.parent_path().empty() ? std::filesystem::path(".") : real.parent_path();
    const std::string prefix = temporaryPrefix(real);
    std::error_code error;
    const std::filesystem::directory_iterator end;
    for (std::filesystem::directory_iterator entry(folder, error); !error && entry != end;
         entry.increment(error)) {
        if (isTemporaryName(entry->path().filename().string(), prefix)) {
            removeIfStale(entry->path());
        }
    }
}

} // namespace platform
