// snaptool expand PACKAGE.VPZ
// Expands a snapshot package next to itself and prints the path of its snapshot file.
#include "previewer/PackageExpander.h"
#include "snapshot/RPDefine.h"
#include "tools/snaptool/CommandLine.h"
#include "tools/snaptool/Commands.h"

#include <cstdio>
#include <filesystem>

namespace snaptool {

int runExpandCommand(const Arguments& args) {
    if (args.size() != 1) {
        return usageError("expand takes one package file", "snaptool expand PACKAGE.VPZ");
    }
    return runReportingFailures([&] {
        if (!previewer::ExpandPackage(args[0])) {
            return kExitFailure; // the expansion message is already on stderr
        }
        const std::string snapshotPath = previewer::SnapshotPathForPackage(args[0]);
        if (!std::filesystem::is_regular_file(snapshotPath)) {
            // The package holds no snapshot of its own name: what the previewer would say when
            // it then opens the file.
            std::string message(snapshot::kMsgInputStreamError);
            message.replace(message.find("%s"), 2, snapshotPath);
            std::fprintf(stderr, "%s\n", message.c_str());
            return kExitFailure;
        }
        std::printf("%s\n", snapshotPath.c_str());
        return 0;
    });
}

} // namespace snaptool
