// The whole content of a settings file as text, for comparing it with what it should hold.
#pragma once

#include "tests/support/TempDir.h"

#include <string>

namespace ini_tests {

inline std::string fileText(const std::filesystem::path& path) {
    const auto bytes = testing_support::readFile(path);
    return {bytes.begin(), bytes.end()};
}

} // namespace ini_tests
