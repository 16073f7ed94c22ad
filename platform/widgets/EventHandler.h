// Runs a window's event handler the way the message loop does: a failure that the handler does
// not catch ends it and is shown in the application's standard error box, and the loop goes on.
//
// Qt must never see an exception cross a signal, a timer or an event, so every handler that a
// signal, timer or event starts runs through this.
#pragma once

#include "platform/core/MessageBox.h"

#include <exception>
#include <utility>

namespace platform {

template <typename Handler>
void runEventHandler(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& failure) {
        showApplicationError(failure);
    }
}

} // namespace platform
