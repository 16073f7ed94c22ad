// One PDF written in parts at once: each part a run of the engine of its own on a worker
// thread, the parts joined in order into the output file (platform/pdf). The pages, their sizes
// and texts and the document's title are those a single run (WritePdf) gives.
#pragma once

#include "platform/core/Stream.h"
#include "preview/PdfExport.h"

#include <functional>
#include <memory>
#include <string>

namespace preview {

/// Below this many pages a part is not worth its cost: every part lays out and embeds its
/// fonts again, and the parts are joined at the end.
inline constexpr int kPagesPerPdfPart = 100;

/// Whether a PDF can be written in parts here: the joining module is installed. Looking
/// loads it, with the PDF library: ask only when there would be parts.
bool CanWritePdfInParts();

/// The parts worth making of `pages` pages with up to `workers` workers: one per
/// kPagesPerPdfPart pages; one when the joining module is not installed.
int PdfPartsFor(int pages, int workers);

/// Points a worker's player at the document through a stream it reads itself (never a file
/// name: a file the engine cannot open is reported with a message box, which only the
/// program's own thread may show); the stream is kept for the run. Called on the workers.
using TPdfOpener = std::function<std::unique_ptr<platform::TStream>(TPdfPlayback& player)>;

/// Writes the `pages` pages that `selection` picks to the PDF file `path` in `parts` parts
/// (at least two). `progress` is told on the calling thread, every few milliseconds, how many
/// pages are done in all, and may stop the run (prCancelled, no file). The first failure in
/// page order is thrown once every part has stopped, and leaves no file.
TPdfResult WritePdfInParts(const TPdfOpener& open, const std::string& path,
                           const snapshot::TPageSelection& selection, int pages, int parts,
                           const std::string& creator, const TPdfProgress& progress = {});

} // namespace preview
