// One PDF written in parts at once: each part a run of the engine of its own on a worker
// thread, the parts joined in order into the output file (platform/pdf). The pages, their sizes
// and texts and the document's title are those a single run (WritePdf) gives.
#pragma once

#include "platform/core/Stream.h"
#include "preview/PdfExport.h"
#include "snapshot/SnapshotInput.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace preview {

/// What writing the pages a selection picks costs, as far as the number of parts goes.
struct TPdfWork {
    /// The pages of the PDF (CountPdfPages): a page past the snapshot's last one plays that
    /// last one again.
    int pages = 0;
    /// Those of them the snapshot holds, and the bytes of their records.
    int existingPages = 0;
    std::int64_t recordBytes = 0;
    /// The bytes of the records played for all of the PDF's pages, repeats included.
    std::int64_t playedBytes = 0;
};

/// Measures the work of `selection` on `input` (its source set, no run active) by walking
/// the page links: one seek a page, no page is played. nullopt when the input cannot be
/// opened (its message has been shown). A damaged link ends the walk: the pages from there on
/// count as missing, and the run that reaches them fails with its own message.
std::optional<TPdfWork> MeasurePdfWork(snapshot::TSnapshotInput& input,
                                       const snapshot::TPageSelection& selection);

/// The records a part must have to be worth its cost, about a fifth of a second of drawing:
/// every part lays out and embeds its fonts again, and the joining reads and writes every page
/// once more, which costs as much as drawing a light page.
inline constexpr std::int64_t kRecordBytesPerPdfPart = std::int64_t{1} << 20;

/// What the parts may hold together: each keeps its PDF until all are joined, and the joining
/// holds every page at once, about kPdfJoinBytesPerPage beside the page's own bytes. A
/// document beyond it is written in one run, which holds little more than one page.
inline constexpr std::int64_t kPdfPartsMemory = std::int64_t{512} << 20;
inline constexpr std::int64_t kPdfJoinBytesPerPage = std::int64_t{32} << 10;

/// Whether a PDF can be written in parts here: the joining module is installed. Looking
/// loads it, with the PDF library: ask only when there would be parts.
bool CanWritePdfInParts();

/// The parts worth making of `work` with up to `workers` workers: one for every
/// kRecordBytesPerPdfPart of the records of the pages that exist, at most one a page that
/// exists; one when the parts would hold more than kPdfPartsMemory together or the joining
/// module is not installed.
int PdfPartsFor(const TPdfWork& work, int workers);

/// As many parts as asked for, up to one a page that exists, under the same memory bound and
/// module as PdfPartsFor.
int PdfPartsAsked(const TPdfWork& work, int parts);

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
