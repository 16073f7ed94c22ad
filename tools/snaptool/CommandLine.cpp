#include "tools/snaptool/CommandLine.h"

#include <cstdio>
#include <exception>

namespace snaptool {

int usageError(const std::string& message, const std::string& usage) {
    std::fprintf(stderr, "snaptool: %s\nusage: %s\n", message.c_str(), usage.c_str());
    return kExitUsage;
}

int runReportingFailures(const std::function<int()>& work) {
    try {
        return work();
    } catch (const std::exception& error) {
        // What the verb wrote before the failure goes out ahead of the message, so that on a
        // terminal (or in one file for both streams) the message follows it.
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", error.what());
        return kExitFailure;
    }
}

} // namespace snaptool
