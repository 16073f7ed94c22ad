#include "tools/snaptool/Batch.h"

#include "platform/core/Errors.h"
#include "platform/core/MessageBox.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace snaptool {

namespace {

/// Where the message boxes of the input a thread works on go; null off the workers.
thread_local std::string* workerBoxes = nullptr;

/// Keeps the boxes shown on a worker for its input's report; others go to `fallback`.
class WorkerMessageBoxes final : public platform::MessageBoxService {
public:
    explicit WorkerMessageBoxes(platform::MessageBoxService& fallback)
        : fallback_(fallback) {}

    platform::MessageResult show(const platform::MessageBoxRequest& request) override {
        if (workerBoxes == nullptr) {
            return fallback_.show(request);
        }
        *workerBoxes += request.text;
        *workerBoxes += '\n';
        return platform::firstButton(request.buttons);
    }

private:
    platform::MessageBoxService& fallback_;
};

/// "file k of n, p pages" on a terminal, rewritten in place; nothing on a pipe or in a file.
class BatchProgress {
public:
    BatchProgress(std::size_t total, bool printsResults)
        : total_(total)
        , shown_(isatty(STDERR_FILENO) == 1 && !(printsResults && isatty(STDOUT_FILENO) == 1)) {}

    void count(const InputOutcome& outcome) {
        ++files_;
        pages_ += outcome.pages;
        if (shown_) {
            std::fprintf(stderr, "\rfile %zu of %zu, %zu page%s", files_, total_, pages_,
                         pages_ == 1 ? "" : "s");
            std::fflush(stderr);
            started_ = true;
        }
    }
    /// Clears the line for a message that follows, which the next count writes over.
    void clear() {
        if (started_) {
            std::fputs("\r\033[K", stderr);
        }
    }
    void finish() {
        if (started_) {
            std::fputc('\n', stderr);
        }
    }

private:
    std::size_t total_;
    bool shown_;
    bool started_ = false;
    std::size_t files_ = 0;
    std::size_t pages_ = 0;
};

struct Slot {
    InputOutcome outcome;
    std::string message; ///< why the input failed; empty when it did not
    bool ready = false;
};

/// Every line of `text` as "snaptool: INPUT: LINE" on stderr.
void report(const std::string& input, const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::fprintf(stderr, "snaptool: %s: %s\n", input.c_str(), line.c_str());
    }
}

Slot perform(const std::string& input, const InputWork& work) {
    Slot slot;
    std::string boxes;
    workerBoxes = &boxes;
    std::string thrown;
    try {
        work(input, slot.outcome);
    } catch (const std::exception& error) {
        slot.outcome.failed = true;
        thrown = error.what();
    } catch (...) {
        slot.outcome.failed = true;
        thrown = "Operation aborted";
    }
    workerBoxes = nullptr;
    if (slot.outcome.failed) {
        slot.message = boxes + thrown;
        if (slot.message.empty()) {
            slot.message = "failed";
        }
    } else {
        slot.outcome.notes.insert(0, boxes);
    }
    slot.ready = true;
    return slot;
}

class Batch {
public:
    Batch(const std::vector<std::string>& inputs, const BatchSettings& settings,
          const InputWork& work)
        : inputs_(inputs)
        , work_(work)
        , workers_(std::clamp<std::size_t>(static_cast<std::size_t>(settings.workers), 1,
                                           std::max<std::size_t>(inputs.size(), 1)))
        , slots_(workers_ * kSlotsPerWorker)
        , progress_(inputs.size(), settings.printsResults) {}

    BatchResult run() {
        {
            std::vector<std::jthread> threads;
            threads.reserve(workers_);
            for (std::size_t i = 0; i < workers_; ++i) {
                threads.emplace_back([this] { work(); });
            }
        } // every worker has ended here
        progress_.finish();
        return result_;
    }

private:
    // Outputs a worker may hold waiting for an earlier input: enough to keep every worker busy
    // behind a slow input, few enough that a batch's memory does not depend on its length.
    static constexpr std::size_t kSlotsPerWorker = 4;

    void work() {
        for (;;) {
            std::size_t index = 0;
            {
                std::unique_lock guard(lock_);
                room_.wait(guard, [this] {
                    return next_ >= inputs_.size() || next_ < committed_ + slots_.size();
                });
                if (next_ >= inputs_.size()) {
                    return;
                }
                index = next_++;
            }
            Slot done = perform(inputs_[index], work_);
            const std::lock_guard guard(lock_);
            slots_[index % slots_.size()] = std::move(done);
            commitReady();
        }
    }

    /// Writes out each finished input whose turn has come. Called under the lock.
    void commitReady() {
        while (committed_ < inputs_.size() && slots_[committed_ % slots_.size()].ready) {
            Slot& slot = slots_[committed_ % slots_.size()];
            const std::string& input = inputs_[committed_];
            if (!slot.outcome.out.empty() || !slot.outcome.notes.empty() || !slot.message.empty()) {
                progress_.clear();
            }
            std::fwrite(slot.outcome.out.data(), 1, slot.outcome.out.size(), stdout);
            if (!slot.outcome.notes.empty() || !slot.message.empty()) {
                // What the input printed goes out ahead of what is said about it.
                std::fflush(stdout);
                report(input, slot.outcome.notes);
                report(input, slot.message);
            }
            result_.failed += slot.outcome.failed ? 1 : 0;
            result_.skipped += slot.outcome.skipped ? 1 : 0;
            progress_.count(slot.outcome);
            slot = Slot();
            ++committed_;
        }
        room_.notify_all();
    }

    const std::vector<std::string>& inputs_;
    const InputWork& work_;
    std::size_t workers_;

    std::mutex lock_;
    std::condition_variable room_;
    // Guarded by lock_:
    std::vector<Slot> slots_;
    std::size_t next_ = 0;
    std::size_t committed_ = 0;
    BatchProgress progress_;
    BatchResult result_;
};

} // namespace

BatchResult runBatch(const std::vector<std::string>& inputs, const BatchSettings& settings,
                     const InputWork& work) {
    WorkerMessageBoxes boxes(platform::messageBoxes());
    const platform::ScopedMessageBoxService installed(boxes);
    const BatchResult result = Batch(inputs, settings, work).run();
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        throw platform::Exception("Stream write error"); // a full disk, a closed pipe
    }
    return result;
}

} // namespace snaptool
