// Where a window or a tool begins an engine run, an input that cannot be opened is the user's
// to hear about: the engine only throws, and the layer that began the run shows it.
#pragma once

#include "platform/core/MessageBox.h"
#include "snapshot/SnapshotInput.h"

namespace preview {

/// Begins a run of `engine` (a player, or a reader of the input alone). An input that cannot be
/// opened is shown in the standard error box and gives false; every other failure goes on to
/// the caller.
template <typename Engine>
bool BeginRunShowingInputError(Engine& engine) {
    try {
        engine.BeginRun();
    } catch (const snapshot::EInputStreamError& failure) {
        platform::showApplicationError(failure);
        return false;
    }
    return true;
}

} // namespace preview
