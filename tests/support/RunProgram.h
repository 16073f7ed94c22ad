// Runs a program of the build as a user would, capturing its output and exit status.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;

    /// The first line the program wrote on stderr.
    std::string firstErrorLine() const { return err.substr(0, err.find('\n')); }
};

/// Runs `program` with `args` (no shell involved), feeding `input` on its standard input.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = {});

} // namespace testing_support
