// Where a verb's snapshot comes from: a file named on the command line, a package read in place,
// or "--builtin" for the built-in printout held in memory.
#pragma once

#include "platform/core/Stream.h"
#include "previewer/DefaultPrintout.h"
#include "snapshot/RPDefine.h"

#include <memory>
#include <string>

namespace snaptool {

/// Whether `source` names a snapshot package: its name ends in ".VPZ", in any case.
bool isPackage(const std::string& source);

/// The snapshot of the package `source` in memory, the package read where it lies and nothing
/// written beside it. Throws with the message an expansion of it would give: the expansion's
/// own, or the input-stream error naming its snapshot file when it holds no snapshot.
std::unique_ptr<platform::TMemoryStream> readPackage(const std::string& source);

/// Points `input` (a TSnapshotInput or a TFilePrinter) at `source`. For "--builtin" and for a
/// package the returned stream holds the snapshot and must outlive the run; for "--builtin" it
/// is null when the program has no printout (its message is already shown). A package that
/// cannot be read throws (readPackage()).
template <typename Input>
std::unique_ptr<platform::TMemoryStream> attachSource(Input& input, const std::string& source) {
    if (source == "--builtin" || isPackage(source)) {
        auto stream =
            source == "--builtin" ? previewer::BuildDefaultPrintout() : readPackage(source);
        input.SetStreamMode(snapshot::smUser);
        input.AttachStream(stream.get());
        return stream;
    }
    input.SetStreamMode(snapshot::smFile);
    input.SetFileName(source);
    return nullptr;
}

} // namespace snaptool
