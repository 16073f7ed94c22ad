// Runs a program of the build as a user would, capturing its output and exit status.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace testing_support {

/// Whether this build runs under AddressSanitizer, which reserves far more address space than
/// a run in a bounded address space is given.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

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

/// Runs `program` with `args` as runProgram does, in an address space of at most `kilobytes`
/// (a memory-starved machine, as `ulimit -v` makes one).
ProgramResult runProgramInAddressSpace(std::size_t kilobytes, const std::string& program,
                                       const std::vector<std::string>& args);

} // namespace testing_support
