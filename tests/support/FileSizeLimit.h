// A file system that fills up, without one: a bound on the size of the files this process and
// the programs it starts write. As on a full disk, a write that crosses the bound is taken in
// part and reported whole, and the next one is refused; unlike a small mount it needs no
// privileges.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace testing_support {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // A refused write is to be an error the writer sees, not the signal that ends it.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit bound{bytes, saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &bound);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
};

} // namespace testing_support
