#include "tools/snaptool/PageWorkers.h"

#include "tools/snaptool/CommandLine.h"
#include "tools/snaptool/ProgressLine.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace snaptool {

namespace {

/// "page k of n" on a terminal, k the pages done, rewritten in place; nothing when stderr is a
/// pipe or a file.
class Progress {
public:
    explicit Progress(std::size_t total)
        : total_(total)
        , line_(isatty(STDERR_FILENO) == 1) {}

    void show(std::size_t done) {
        line_.show("page " + std::to_string(done) + " of " + std::to_string(total_));
    }
    /// Ends the line, so that what follows on stderr starts on a line of its own.
    void finish() { line_.finish(); }

private:
    std::size_t total_;
    ProgressLine line_;
};

// What the workers share; every member is guarded by `lock`.
struct WorkQueue {
    explicit WorkQueue(std::size_t total)
        : progress(total) {}

    std::mutex lock;
    std::size_t next = 0;
    std::size_t done = 0;
    bool failed = false;
    /// The message of the first failure; empty when it is already on stderr.
    std::string message;
    /// Written under the lock, so that every count shows and lines never mix.
    Progress progress;
};

/// The failure of one page: its message, or an empty text when it has been shown already.
std::optional<std::string> renderOne(const RenderSettings& settings, int page,
                                     const std::string& output) {
    try {
        if (!renderPage(settings, page, output)) {
            return std::string(); // the input-stream message is on stderr
        }
        return std::nullopt;
    } catch (const std::exception& error) {
        return std::string(error.what());
    } catch (...) {
        return std::string("Operation aborted");
    }
}

void work(WorkQueue& queue, const RenderSettings& settings, const std::vector<int>& pages,
          const PagePattern& pattern) {
    for (;;) {
        std::size_t index = 0;
        {
            const std::lock_guard guard(queue.lock);
            if (queue.failed || queue.next >= pages.size()) {
                return;
            }
            index = queue.next++;
        }
        const int page = pages[index];
        const std::optional<std::string> failure = renderOne(settings, page, pattern.fileFor(page));
        const std::lock_guard guard(queue.lock);
        if (failure) {
            if (!queue.failed) {
                queue.failed = true;
                queue.message = *failure;
            }
        } else {
            queue.progress.show(++queue.done);
        }
    }
}

} // namespace

int defaultWorkerCount() {
    return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

int renderPages(const RenderSettings& settings, const std::vector<int>& pages,
                const PagePattern& pattern, int workers) {
    if (pages.empty()) {
        return 0;
    }
    const auto count = std::clamp<std::size_t>(static_cast<std::size_t>(workers), 1, pages.size());
    WorkQueue queue(pages.size());
    {
        std::vector<std::jthread> threads;
        threads.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            threads.emplace_back(work, std::ref(queue), std::cref(settings), std::cref(pages),
                                 std::cref(pattern));
        }
    } // every worker has ended here
    queue.progress.finish();
    if (queue.failed) {
        if (!queue.message.empty()) {
            std::fprintf(stderr, "%s\n", queue.message.c_str());
        }
        return kExitFailure;
    }
    return 0;
}

} // namespace snaptool
