// snaptool pdf over many inputs: each input's selected pages into a PDF of its own, named by
// the output pattern's %n, on workers across the inputs.
#pragma once

#include "tools/snaptool/InputList.h"

#include <string>

namespace snaptool {

struct PdfBatch {
    InputOptions inputs;
    /// The output pattern, holding %n.
    std::string output;
    std::string pages;
    /// Leave an input whose PDF is newer than it is.
    bool update = false;
};

/// Writes every input's PDF, each in one run; gives the exit status (1 when any input failed,
/// each reported by name). Needs a QGuiApplication.
int writePdfs(const PdfBatch& batch);

} // namespace snaptool
