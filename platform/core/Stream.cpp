/*
 * Implements byte streams over memory and over read-only files. Both keep a position that seeking
 * checks against the size and reading advances, and a plain read may return fewer bytes than
 * asked, while readBuffer turns a shortfall into an exception. File reads go through a window of
 * the file's bytes that is refilled when the position leaves it.
 */
#include "platform/core/Stream.h"

#include "platform/core/Errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kFileWindowSize = 64 * 1024;

[[noreturn]] void failSeek() {
    throw EReadError("Stream seek error");
}

} // namespace

void TStream::readBuffer(void* buffer, std::size_t count) {
    if (count == 0) {
        return;
    }
    // Checking what remains first makes an oversized request fail before it moves the position or
    // touches the buffer.
    if (static_cast<std::uint64_t>(remaining()) < count || read(buffer, count) != count) {
        throw EReadError();
    }
}

void TMemoryStream::seek(std::int64_t offset) {
    // An offset equal to the size is valid: it is the end, where reads return 0.
    if (offset < 0 || offset > size()) {
        failSeek();
    }
    position_ = offset;
}

std::size_t TMemoryStream::read(void* buffer, std::size_t count) {
    const auto available = static_cast<std::size_t>(size() - position_);
    const std::size_t n = std::min(count, available);
    if (n > 0) {
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += static_cast<std::int64_t>(n);
    }
    return n;
}

void TMemoryStream::write(const void* buffer, std::size_t count) {
    if (count == 0) {
        return;
    }
    const auto end = static_cast<std::size_t>(position_) + count;
    // Writing overwrites in place and grows the data only past its end: 4 bytes at position 8 of
    // 10 give a size of 12.
    if (end > bytes_.size()) {
        bytes_.resize(end);
    }
    std::memcpy(bytes_.data() + position_, buffer, count);
    position_ = static_cast<std::int64_t>(end);
}

void TMemoryStream::clear() {
    bytes_.clear();
    position_ = 0;
}

void TMemoryStream::loadFromFile(const std::filesystem::path& path) {
    TFileStream file(path);
    // Reading into a local first keeps the old content and position if the file fails to open or
    // read.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
    file.readBuffer(bytes.data(), bytes.size());
    bytes_ = std::move(bytes);
    position_ = 0;
}

TFileStream::TFileStream(const std::filesystem::path& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        throw EFOpenError("Cannot open file \"" + path.string() + "\". " + std::strerror(errno));
    }
    struct stat info {};
    // Readers share the file; a writer that holds it exclusively keeps us out, as a locked
    // file would on a system with mandatory sharing modes.
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) ||
        ::flock(fd_, LOCK_SH | LOCK_NB) != 0) {
        // The error is picked before close, which may change errno. The destructor does not run
        // when a constructor throws, so the descriptor is closed here.
        const int error = S_ISREG(info.st_mode) ? errno : EISDIR;
        ::close(fd_);
        fd_ = -1;
        throw EFOpenError("Cannot open file \"" + path.string() + "\". " + std::strerror(error));
    }
    // The size is taken once, so bytes appended later are not read.
    size_ = info.st_size;
    window_.resize(kFileWindowSize);
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void TFileStream::seek(std::int64_t offset) {
    if (offset < 0 || offset > size_) {
        failSeek();
    }
    // The window stays, so moving within it costs no system call.
    position_ = offset;
}

bool TFileStream::fill(std::int64_t offset) {
    windowStart_ = offset;
    windowLength_ = 0;
    while (windowLength_ < window_.size()) {
        const ssize_t n =
            ::pread(fd_, window_.data() + windowLength_, window_.size() - windowLength_,
                    static_cast<off_t>(offset + static_cast<std::int64_t>(windowLength_)));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // End of file or an error ends the filling, but bytes already gathered still count.
        if (n <= 0) {
            break;
        }
        windowLength_ += static_cast<std::size_t>(n);
    }
    return windowLength_ > 0;
}

std::size_t TFileStream::read(void* buffer, std::size_t count) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count && position_ < size_) {
        const bool inWindow = position_ >= windowStart_ &&
                              position_ < windowStart_ + static_cast<std::int64_t>(windowLength_);
        if (!inWindow && !fill(position_)) {
            break;
        }
        const auto offsetInWindow = static_cast<std::size_t>(position_ - windowStart_);
        // Copies up to the window's end, then loops: 1,000 bytes from 65,000 with a window
        // starting at 0 take 536, refill at 65,536, then take 464.
        const std::size_t n = std::min(count - done, windowLength_ - offsetInWindow);
        std::memcpy(out + done, window_.data() + offsetInWindow, n);
        done += n;
        position_ += static_cast<std::int64_t>(n);
    }
    return done;
}

void TFileStream::write(const void*, std::size_t) {
    throw Exception("Stream write error");
}

} // namespace platform
