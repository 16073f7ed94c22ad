// The message a call fails with, for comparing failures by their text.
#pragma once

#include "platform/core/Errors.h"

#include <functional>
#include <string>

namespace assignment_testing {

/// What `call` throws as platform::Exception, or "(no failure)" when it returns.
inline std::string failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const platform::Exception& failure) {
        return failure.what();
    }
    return "(no failure)";
}

} // namespace assignment_testing
