// The message an action fails with, so that tests can compare the exact texts users see.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace testing_support {

/// What `action` throws, or "no failure" when it returns.
inline std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no failure";
}

} // namespace testing_support
