#include "tools/snaptool/PageWorkers.h"

#include "tools/snaptool/CommandLine.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace snaptool {

namespace {

// What the workers share; every member is guarded by `lock`.
struct WorkQueue {
    std::mutex lock;
    std::condition_variable changed;
    std::size_t next = 0;
    std::size_t done = 0;
    std::size_t running = 0;
    bool failed = false;
    /// The message of the first failure; empty when it is already on stderr.
    std::string message;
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
                break;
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
            ++queue.done;
        }
        queue.changed.notify_all();
    }
    const std::lock_guard guard(queue.lock);
    --queue.running;
    queue.changed.notify_all();
}

/// "page k of n" on a terminal, k the pages done, rewritten in place; nothing when stderr is a
/// pipe or a file.
class Progress {
public:
    explicit Progress(std::size_t total)
        : total_(total)
        , shown_(isatty(STDERR_FILENO) == 1) {}

    void show(std::size_t done) {
        if (shown_ && done > 0 && done != last_) {
            std::fprintf(stderr, "\rpage %zu of %zu", done, total_);
            std::fflush(stderr);
            last_ = done;
        }
    }
    /// Ends the line, so that what follows on stderr starts on a line of its own.
    void finish() {
        if (shown_ && last_ != kNone) {
            std::fputc('\n', stderr);
        }
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t total_;
    bool shown_;
    std::size_t last_ = kNone;
};

} // namespace

int defaultWorkerCount() {
    return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

int renderPages(const RenderSettings& settings, const std::vector<int>& pages,
                const PagePattern& pattern, int workers) {
    if (pages.empty()) {
        return 0;
    }
    const auto count = static_cast<std::size_t>(
        std::clamp<std::size_t>(static_cast<std::size_t>(workers), 1, pages.size()));
    WorkQueue queue;
    queue.running = count;
    Progress progress(pages.size());
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        threads.emplace_back(work, std::ref(queue), std::cref(settings), std::cref(pages),
                             std::cref(pattern));
    }
    {
        std::unique_lock guard(queue.lock);
        for (;;) {
            progress.show(queue.done);
            if (queue.running == 0) {
                break;
            }
            queue.changed.wait(guard);
        }
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    progress.finish();
    if (queue.failed) {
        if (!queue.message.empty()) {
            std::fprintf(stderr, "%s\n", queue.message.c_str());
        }
        return ExitFailure;
    }
    return 0;
}

} // namespace snaptool
