// Counting the replacements of one file: each one renames a new file onto its name, and the
// kernel reports every such rename to a watch on the folder as the rename happens. The watch
// takes the names moved away as well: the kernel folds an event into the one queued before it
// when both are alike, and a rename from another name always stands between two onto the file.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

namespace ini_tests {

class ReplacementCounter {
public:
    explicit ReplacementCounter(const std::filesystem::path& file)
        : name_(file.filename().string())
        , fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd_, 0) << std::strerror(errno);
        EXPECT_GE(::inotify_add_watch(fd_, file.parent_path().c_str(), IN_MOVED_FROM | IN_MOVED_TO),
                  0)
            << std::strerror(errno);
    }
    ~ReplacementCounter() { ::close(fd_); }
    ReplacementCounter(const ReplacementCounter&) = delete;
    ReplacementCounter& operator=(const ReplacementCounter&) = delete;

    /// The replacements of the file since the watch began or since the last call.
    int take() {
        int count = 0;
        alignas(inotify_event) std::array<char, 4096> buffer{};
        for (;;) {
            const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
            if (got <= 0) {
                EXPECT_TRUE(got < 0 && errno == EAGAIN) << std::strerror(errno);
                return count;
            }
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0 && name_ == event->name) {
                    ++count;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    std::string name_;
    int fd_;
};

} // namespace ini_tests
