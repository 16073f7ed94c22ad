// One PDF written in parts at once: each part a run of the engine of its own on a worker
// thread, the parts joined in order into the output file.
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

/// Pages below which a part is not worth its cost: every part lays out and embeds its fonts
/// again, and the parts are joined at the end.
inline constexpr int kPagesPerPdfPart = 100;

/// The parts to make of `pages` pages: as many as `workers` asks for (up to one a page), or
/// without a number one per kPagesPerPdfPart pages, up to one per processor.
int pdfPartsFor(int pages, std::optional<int> workers);

/// Writes the job's pages as one PDF made in pdfPartsFor() parts (one: as WritePdf() does),
/// with the same pages, texts and page sizes whatever the count. The file is written only when
/// every part succeeded. Returns the exit status; failures other than the input's own (already
/// shown) are thrown. Needs a QGuiApplication.
int writePdf(const PdfJob& job, std::optional<int> workers);

} // namespace snaptool
