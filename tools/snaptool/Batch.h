// A batch of inputs done by one pool of worker threads: each input's work runs on a worker,
// and may hand parts of it (its pages) to the others; what an input prints goes out in input
// order, and an input that fails is reported by name while the others go on.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace snaptool {

struct InputOutcome;

/// A part of an input's work that any worker may do (a page), once the input's own work has
/// ended; it fails as that work does. Parts of an input that has failed are not begun.
using InputPart = std::function<void(InputOutcome& outcome)>;

/// What the work on one input, or on one of its parts, gives.
struct InputOutcome {
    /// Written to stdout when the input's turn comes, ahead of any message.
    std::string out;
    /// Lines for stderr that are no failure (a page other than the one asked for).
    std::string notes;
    /// The pages the work did, for the progress line.
    std::size_t pages = 0;
    /// Nothing needed doing: the outputs were newer than the input.
    bool skipped = false;
    /// Set by the work when the input failed and the engine has said why in a message box.
    bool failed = false;
    /// The input's parts, for the workers to share; a part gives no parts of its own, and what
    /// it prints is not kept.
    std::vector<InputPart> parts;
};

/// The work on one input; called on the workers, several at once. A failure is an exception,
/// or `failed` set after a message box the engine shows (the input cannot be opened): the
/// texts of the boxes the work shows on its thread are kept for the input's report instead of
/// shown at once. What the work put in the outcome before it failed is kept.
using InputWork = std::function<void(const std::string& input, InputOutcome& outcome)>;

struct BatchResult {
    std::size_t failed = 0;
    std::size_t skipped = 0;
};

struct BatchSettings {
    int workers = 1;
    /// The work prints its results on stdout: on a terminal that is progress enough, so the
    /// progress line is left out there.
    bool printsResults = false;
};

/// Does `work` on every input and on each part it gives, parts of inputs begun before new
/// inputs. Each failure is printed when its input's turn comes as "snaptool: INPUT: MESSAGE",
/// after what the input's work printed. Inputs wait for their turn in a window of a few inputs
/// a worker, so memory does not grow with the batch. On a
/// terminal stderr holds a progress line counting files and pages. Fails when stdout cannot be
/// written. Needs a QGuiApplication when the work does.
BatchResult runBatch(const std::vector<std::string>& inputs, const BatchSettings& settings,
                     const InputWork& work);

} // namespace snaptool
