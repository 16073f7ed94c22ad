/*
 * Measures the job's work first, then writes the PDF in one run or in several parts, as that
 * measure and the worker count decide. The snapshot is opened anew for measuring and for writing,
 * and in parts each player gets its own stream from openFor.
 */
#include "tools/snaptool/PdfParts.h"

#include "platform/core/Errors.h"
#include "preview/PdfExport.h"
#include "preview/PdfParts.h"
#include "previewer/DefaultPrintout.h"
#include "tools/snaptool/CommandLine.h"
#include "tools/snaptool/PageWorkers.h"
#include "tools/snaptool/SnapshotSource.h"

#include <memory>
#include <optional>

namespace snaptool {

namespace {

// Opens `source` for either kind of input and leaves the stream attachSource returns, if there is
// one, in the caller's `builtin`. No stream is an error for "--builtin" alone.
template <typename Input>
void attach(Input& input, const std::string& source,
            std::unique_ptr<platform::TMemoryStream>& builtin) {
    builtin = attachSource(input, source);
    if (source == "--builtin" && !builtin) {
        throw platform::EReportError(std::string(previewer::kMsgResourceMissing));
    }
}

/// A worker's own stream of the job's snapshot.
std::unique_ptr<platform::TStream> openFor(const PdfJob& job, preview::TPdfPlayback& player) {
    // The player is given a bare pointer while the caller gets the ownership, so the returned
    // stream has to be kept for as long as the player reads from it.
    std::unique_ptr<platform::TStream> stream;
    if (job.source == "--builtin") {
        stream = previewer::BuildDefaultPrintout();
    } else if (isPackage(job.source)) {
        stream = readPackage(job.source);
    } else {
        stream = std::make_unique<platform::TFileStream>(job.source);
    }
    if (!stream) {
        throw platform::EReportError(std::string(previewer::kMsgResourceMissing));
    }
    player.SetStreamMode(snapshot::smUser);
    player.AttachStream(stream.get());
    return stream;
}

} // namespace

int writePdf(const PdfJob& job, std::optional<int> workers) {
    // Declared outside the block so that the measure outlives the input, which is closed before
    // the writing opens the source again.
    std::optional<preview::TPdfWork> work;
    {
        snapshot::TSnapshotInput input;
        std::unique_ptr<platform::TMemoryStream> builtin;
        attach(input, job.source, builtin);
        work = preview::MeasurePdfWork(input, job.selection);
    }
    if (!work) {
        return kExitFailure;
    }
    // writePdfs passes 1 here, as its workers are spread over the inputs; the pdf command passes
    // no number when -j is not given.
    const int parts = workers ? preview::PdfPartsAsked(*work, *workers)
                              : preview::PdfPartsFor(*work, defaultWorkerCount());
    if (parts == 1) {
        preview::TPdfPlayback player;
        std::unique_ptr<platform::TMemoryStream> builtin;
        attach(player, job.source, builtin);
        return preview::WritePdf(player, job.output, job.selection, job.creator) ==
                       preview::TPdfResult::prWritten
                   ? 0
                   : kExitFailure;
    }
    // `job` is held by reference, which is enough because WritePdfInParts is called while
    // writePdf's caller still holds it. Each call makes a new stream, so players do not share a
    // read position.
    const auto open = [&job](preview::TPdfPlayback& player) {
        return openFor(job, player);
    };
    return preview::WritePdfInParts(open, job.output, job.selection, work->pages, parts,
                                    job.creator) == preview::TPdfResult::prWritten
               ? 0
               : kExitFailure;
}

} // namespace snaptool
