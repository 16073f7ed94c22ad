// Small helpers shared by the verbs: argument errors and the reporting of failures.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <variant>

namespace snaptool {

/// Exit status of a verb whose work failed, and of one called with unusable arguments.
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

/// Prints `message` and the verb's usage line on stderr; gives ExitUsage.
int usageError(const std::string& message, const std::string& usage);

/// Runs a verb's work; a failure prints its message as the first line on stderr and gives
/// ExitFailure.
int runReportingFailures(const std::function<int()>& work);

/// Runs `verb` on the options a verb's parse gave, or gives the exit status the parse ended
/// with (a usage error).
template <typename Options, typename Verb>
int runParsed(const std::variant<Options, int>& parsed, Verb&& verb) {
    if (const int* status = std::get_if<int>(&parsed)) {
        return *status;
    }
    return std::forward<Verb>(verb)(std::get<Options>(parsed));
}

} // namespace snaptool
