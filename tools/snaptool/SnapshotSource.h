// Where a verb's snapshot comes from: a file named on the command line, or "--builtin" for the
// built-in printout held in memory.
#pragma once

#include "platform/core/Stream.h"
#include "previewer/DefaultPrintout.h"
#include "snapshot/RPDefine.h"

#include <memory>
#include <string>

namespace snaptool {

/// Points `input` (a TSnapshotInput or a TFilePrinter) at `source`. For "--builtin" the returned
/// stream holds the printout and must outlive the run; it is null when the program has no
/// printout (its message is already shown).
template <typename Input>
std::unique_ptr<platform::TMemoryStream> attachSource(Input& input, const std::string& source) {
    if (source == "--builtin") {
        auto builtin = previewer::BuildDefaultPrintout();
        input.SetStreamMode(snapshot::smUser);
        input.AttachStream(builtin.get());
        return builtin;
    }
    input.SetStreamMode(snapshot::smFile);
    input.SetFileName(source);
    return nullptr;
}

} // namespace snaptool
