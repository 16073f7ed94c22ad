// snaptool pdf's choice between one run and a document written in parts (preview/PdfParts).
#pragma once

#include "snapshot/PageSelection.h"

#include <optional>
#include <string>

namespace snaptool {

struct PdfJob {
    std::string source; ///< a snapshot file or "--builtin"
    std::string output;
    snapshot::TPageSelection selection;
    std::string creator;
};

/// Writes the job's pages as one PDF: in up to `workers` parts when a number is given (one a
/// page the file holds at most), else in as many as their work is worth on this machine's
/// processors; in one run when that comes to one part (preview::PdfPartsFor). Returns the exit
/// status; failures other than the input's own (already shown) are thrown. Needs a QGuiApplication.
int writePdf(const PdfJob& job, std::optional<int> workers);

} // namespace snaptool
