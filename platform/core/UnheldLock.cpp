/*
 * Uses an flock on an open descriptor as the sign that a file's writer is alive. CreateHeldFile
 * makes a uniquely named file and then locks it; LockIfUnheld tries for the same lock and gives up
 * at once when it is taken. Both check the file again after locking, because opening and locking
 * are separate steps.
 */
#include "platform/core/UnheldLock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

THeldFile failure(const char* call, int error) {
    THeldFile none;
    none.failedCall = call;
    none.error = error;
    return none;
}

} // namespace

int LockIfUnheld(const std::filesystem::path& path, bool create) {
    // O_NONBLOCK keeps the open from hanging on a FIFO, which S_ISREG then turns down.
    const int flags =
        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (create ? O_CREAT : 0);
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) {
        return -1;
    }
    struct stat opened {};
    struct stat named {};
    // The name is looked up after the lock: if the path was replaced meanwhile, device or inode
    // differs.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
        return fd;
    }
    ::close(fd);
    return -1;
}

bool IsUniqueLetters(std::string_view letters) {
    return letters.size() == kUniqueLetters && std::ranges::all_of(letters, [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

THeldFile CreateHeldFile(const std::string& pattern, int attempts) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // mkostemp overwrites the XXXXXX in place, so each attempt needs a fresh copy.
        std::string name = pattern;
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            return failure("mkstemp", errno);
        }
        struct stat info {};
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &info) != 0) {
            // Saved first, since close and unlink may change errno.
            const int error = errno;
            ::close(fd);
            ::unlink(name.c_str());
            return failure("flock", error);
        }
        if (info.st_nlink == 0) {
            // A cleaner took the file for a dead writer's before the lock and removed it.
            ::close(fd);
            continue;
        }
        THeldFile held;
        held.fd = fd;
        held.path = std::move(name);
        return held;
    }
    return failure("mkstemp", EAGAIN);
}

} // namespace platform
