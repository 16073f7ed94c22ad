#include "tools/snaptool/PdfParts.h"

#include "platform/core/Errors.h"
#include "platform/files/WholeFile.h"
#include "platform/pdf/PdfJoin.h"
#include "preview/PdfExport.h"
#include "previewer/DefaultPrintout.h"
#include "tools/snaptool/CommandLine.h"
#include "tools/snaptool/PageWorkers.h"
#include "tools/snaptool/SnapshotSource.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

namespace snaptool {

namespace {

/// What one part came to: its PDF, or the message of its failure (empty when it is shown).
struct PartResult {
    QByteArray pdf;
    std::optional<std::string> failure;
};

void attach(preview::TPdfPlayback& player, const std::string& source,
            std::unique_ptr<platform::TMemoryStream>& builtin) {
    builtin = attachSource(player, source);
    if (source == "--builtin" && !builtin) {
        throw platform::EReportError(std::string(previewer::kMsgResourceMissing));
    }
}

/// Writes one part; stops early, with no failure of its own, once `stop` is set.
PartResult writePart(const PdfJob& job, preview::TPdfPart part, const std::atomic<bool>& stop) {
    PartResult result;
    try {
        preview::TPdfPlayback player;
        std::unique_ptr<platform::TMemoryStream> builtin;
        attach(player, job.source, builtin);
        QBuffer buffer(&result.pdf);
        buffer.open(QIODevice::WriteOnly);
        preview::TPdfDevice device(job.output, buffer);
        device.setCreator(job.creator);
        const preview::TPdfResult written = preview::WritePdfPart(
            player, device, job.selection, part, [&stop](int, int) { return !stop; });
        if (written == preview::TPdfResult::prInputFailed) {
            result.failure = std::string(); // the input's message is on stderr
        } else if (written == preview::TPdfResult::prWritten) {
            device.finish();
        }
    } catch (const std::exception& error) {
        result.failure = error.what();
    } catch (...) {
        result.failure = "Operation aborted";
    }
    return result;
}

/// The number of pages the job puts into the PDF; nullopt when the input cannot be opened
/// (its message is shown).
std::optional<int> countPages(const PdfJob& job) {
    preview::TPdfPlayback player;
    std::unique_ptr<platform::TMemoryStream> builtin;
    attach(player, job.source, builtin);
    if (!player.BeginRun()) {
        return std::nullopt;
    }
    const int pageCount = player.PageCount();
    player.EndRun();
    return preview::CountPdfPages(job.selection, pageCount);
}

} // namespace

int pdfPartsFor(int pages, std::optional<int> workers) {
    if (workers) {
        return std::clamp(*workers, 1, std::max(1, pages));
    }
    return std::clamp(pages / kPagesPerPdfPart, 1, defaultWorkerCount());
}

int writePdf(const PdfJob& job, std::optional<int> workers) {
    const std::optional<int> pages = countPages(job);
    if (!pages) {
        return kExitFailure;
    }
    // Without the joining module (a copy of the program without it) one run writes it all.
    // The module is looked for only when there are parts to join: loading it costs memory.
    const int parts = pdfPartsFor(*pages, workers);
    const int count = parts > 1 && platform::canJoinPdfDocuments() ? parts : 1;
    if (count == 1) {
        preview::TPdfPlayback player;
        std::unique_ptr<platform::TMemoryStream> builtin;
        attach(player, job.source, builtin);
        return preview::WritePdf(player, job.output, job.selection, job.creator) ==
                       preview::TPdfResult::prWritten
                   ? 0
                   : kExitFailure;
    }
    std::vector<PartResult> results(static_cast<std::size_t>(count));
    std::atomic<bool> failed = false; // the other parts stop at their next page then
    {
        std::vector<std::jthread> threads;
        threads.reserve(results.size());
        for (int i = 0; i < count; ++i) {
            // Parts of (nearly) equal size, in output order.
            const preview::TPdfPart part{*pages * i / count, *pages * (i + 1) / count};
            threads.emplace_back([&job, &results, &failed, i, part] {
                PartResult& result = results[static_cast<std::size_t>(i)];
                result = writePart(job, part, failed);
                if (result.failure) {
                    failed = true;
                }
            });
        }
    } // every part is written or given up here
    // The first failure in page order is the one told, as a run of one part would tell it.
    for (const PartResult& result : results) {
        if (result.failure) {
            if (result.failure->empty()) {
                return kExitFailure;
            }
            throw platform::EReportError(*result.failure);
        }
    }
    std::vector<std::string_view> documents;
    documents.reserve(results.size());
    for (const PartResult& result : results) {
        documents.emplace_back(result.pdf.constData(), static_cast<std::size_t>(result.pdf.size()));
    }
    const std::string whole = platform::joinPdfDocuments(documents);
    platform::writeWholeFile(job.output, [&](QIODevice& file) {
        return file.write(whole.data(), static_cast<qint64>(whole.size())) ==
               static_cast<qint64>(whole.size());
    });
    return 0;
}

} // namespace snaptool
