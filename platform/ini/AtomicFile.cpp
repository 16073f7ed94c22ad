#include "platform/ini/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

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
        const auto real = std::filesystem::canonical(target, error);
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

// Removes the temporary file unless it has been renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& target) {
        std::string pattern =
            (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
        // mkstemp creates the file with mode 0600 whatever the umask is.
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ < 0) {
            throwErrno("mkstemp");
        }
        path_ = pattern;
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

    TemporaryFile temporary(real);
    if (existed) {
        // Keep the owner group where we may, then the old permission bits (never the
        // set-id bits); both only narrow or keep what readers of the old file had.
        [[maybe_unused]] const int ignored = ::fchown(temporary.fd(), old.st_uid, old.st_gid);
        if (::fchmod(temporary.fd(), old.st_mode & 0777) != 0) {
            throwErrno("fchmod");
        }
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

} // namespace platform
