#include "tools/snaptool/Batch.h"

#include "platform/core/Errors.h"
#include "platform/core/MessageBox.h"
#include "tools/snaptool/ProgressLine.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <sstream>
#include <string>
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
        , line_(isatty(STDERR_FILENO) == 1 && !(printsResults && isatty(STDOUT_FILENO) == 1)) {}

    void count(const InputOutcome& outcome) {
        ++files_;
        pages_ += outcome.pages;
        line_.show("file " + std::to_string(files_) + " of " + std::to_string(total_) + ", " +
                   std::to_string(pages_) + (pages_ == 1 ? " page" : " pages"));
    }
    /// Clears the line for a message that follows, which the next count writes over.
    void clear() { line_.clear(); }
    void finish() { line_.finish(); }

private:
    std::size_t total_;
    ProgressLine line_;
    std::size_t files_ = 0;
    std::size_t pages_ = 0;
};

struct Slot {
    InputOutcome outcome;
    std::string message;       ///< why the input failed; empty when it did not
    std::size_t partsLeft = 0; ///< parts handed out and not yet ended
    bool worked = false;       ///< the input's own work has ended
    bool ready() const { return worked && partsLeft == 0; }
};

struct PartTask {
    std::size_t input = 0;
    InputPart part;
};

/// Every line of `text` as "snaptool: INPUT: LINE" on stderr.
void report(const std::string& input, const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::fprintf(stderr, "snaptool: %s: %s\n", input.c_str(), line.c_str());
    }
}

/// Runs `job` on `outcome` with the message boxes of this thread kept; gives why it failed
/// (empty when it did not), the boxes of a job that did not fail going to its notes.
std::string captured(const std::function<void(InputOutcome&)>& job, InputOutcome& outcome) {
    std::string boxes;
    workerBoxes = &boxes;
    std::string thrown;
    try {
        job(outcome);
    } catch (const std::exception& error) {
        outcome.failed = true;
        thrown = error.what();
    } catch (...) {
        outcome.failed = true;
        thrown = "Operation aborted";
    }
    workerBoxes = nullptr;
    if (!outcome.failed) {
        outcome.notes.insert(0, boxes);
        return {};
    }
    std::string message = boxes + thrown;
    return message.empty() ? "failed" : message;
}

class Batch {
public:
    Batch(const std::vector<std::string>& inputs, const BatchSettings& settings,
          const InputWork& work)
        : inputs_(inputs)
        , work_(work)
        , workers_(static_cast<std::size_t>(std::max(settings.workers, 1)))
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
    // Inputs begun and not yet written out: enough to keep every worker busy behind a slow
    // input, few enough that a batch's memory does not depend on its length.
    static constexpr std::size_t kSlotsPerWorker = 4;

    Slot& slotOf(std::size_t input) { return slots_[input % slots_.size()]; }
    bool canBegin() const { return next_ < inputs_.size() && next_ < committed_ + slots_.size(); }
    bool finished() const { return next_ >= inputs_.size() && parts_.empty() && working_ == 0; }

    void work() {
        std::unique_lock guard(lock_);
        for (;;) {
            room_.wait(guard, [this] { return !parts_.empty() || canBegin() || finished(); });
            if (!parts_.empty()) {
                PartTask task = std::move(parts_.front());
                parts_.pop_front();
                doPart(guard, task);
            } else if (canBegin()) {
                doInput(guard, next_++);
            } else {
                return;
            }
        }
    }

    /// The input's own work; `guard` is held on entry and exit, not while it works.
    void doInput(std::unique_lock<std::mutex>& guard, std::size_t index) {
        ++working_;
        guard.unlock();
        Slot done;
        done.message =
            captured([&](InputOutcome& outcome) { work_(inputs_[index], outcome); }, done.outcome);
        guard.lock();
        --working_;
        std::vector<InputPart> parts = std::move(done.outcome.parts);
        done.worked = true;
        if (!done.outcome.failed) {
            done.partsLeft = parts.size();
            for (InputPart& part : parts) {
                parts_.push_back({index, std::move(part)});
            }
        }
        slotOf(index) = std::move(done);
        commitReady();
    }

    /// A part of an input's work, unless the input has failed already.
    void doPart(std::unique_lock<std::mutex>& guard, PartTask& task) {
        if (!slotOf(task.input).outcome.failed) {
            guard.unlock();
            InputOutcome outcome;
            const std::string message = captured(task.part, outcome);
            guard.lock();
            Slot& slot = slotOf(task.input);
            slot.outcome.pages += outcome.pages;
            slot.outcome.notes += outcome.notes;
            if (outcome.failed && !slot.outcome.failed) {
                slot.outcome.failed = true;
                slot.message = message;
            }
        }
        --slotOf(task.input).partsLeft;
        commitReady();
    }

    /// Writes out each finished input whose turn has come. Called under the lock.
    void commitReady() {
        while (committed_ < inputs_.size() && slotOf(committed_).ready()) {
            Slot& slot = slotOf(committed_);
            const std::string& input = inputs_[committed_];
            const InputOutcome& outcome = slot.outcome;
            if (!outcome.out.empty() || !outcome.notes.empty() || !slot.message.empty()) {
                progress_.clear();
            }
            std::fwrite(outcome.out.data(), 1, outcome.out.size(), stdout);
            if (!outcome.notes.empty() || !slot.message.empty()) {
                // What the input printed goes out ahead of what is said about it.
                std::fflush(stdout);
                report(input, outcome.notes);
                report(input, slot.message);
            }
            result_.failed += outcome.failed ? 1 : 0;
            result_.skipped += outcome.skipped ? 1 : 0;
            progress_.count(outcome);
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
    std::deque<PartTask> parts_;
    std::size_t next_ = 0;      ///< the next input to begin
    std::size_t committed_ = 0; ///< the inputs written out
    std::size_t working_ = 0;   ///< inputs whose own work is under way (and may give parts)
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
