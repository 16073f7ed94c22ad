#include "preview/PdfParts.h"

#include "platform/core/Errors.h"
#include "platform/files/WholeFile.h"
#include "platform/pdf/PdfJoin.h"
#include "preview/InputFailure.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace preview {

namespace {

/// What one part came to: its PDF, or the message of its failure.
struct PartResult {
    QByteArray pdf;
    bool written = false;
    std::optional<std::string> failure;
};

/// What the workers and the calling thread share.
struct PartsProgress {
    std::atomic<int> pagesDone = 0;
    std::atomic<bool> stop = false; // a part failed, or the caller stopped the run
    std::mutex lock;
    std::condition_variable ended;
    int partsEnded = 0; // guarded by `lock`
};

PartResult writePart(const TPdfOpener& open, const std::string& path,
                     const snapshot::TPageSelection& selection, TPdfPart part,
                     const std::string& creator, PartsProgress& shared) {
    PartResult result;
    try {
        TPdfPlayback player;
        const std::unique_ptr<platform::TStream> stream = open(player);
        QBuffer buffer(&result.pdf);
        buffer.open(QIODevice::WriteOnly);
        TPdfDevice device(path, buffer);
        device.setCreator(creator);
        int counted = 0;
        const TPdfResult written =
            WritePdfPart(player, device, selection, part, [&](int done, int) {
                shared.pagesDone += done - counted;
                counted = done;
                return !shared.stop;
            });
        if (written == TPdfResult::prWritten) {
            device.finish();
            shared.pagesDone += (part.last - part.first) - counted;
            result.written = true;
        } else if (written == TPdfResult::prInputFailed) {
            result.failure = "Operation aborted"; // cannot happen with a stream of its own
        }
    } catch (const std::exception& error) {
        result.failure = error.what();
    } catch (...) {
        result.failure = "Operation aborted";
    }
    return result;
}

} // namespace

bool CanWritePdfInParts() {
    return platform::canJoinPdfDocuments();
}

std::optional<TPdfWork> MeasurePdfWork(snapshot::TSnapshotInput& input,
                                       const snapshot::TPageSelection& selection) {
    if (!BeginRunShowingInputError(input)) {
        return std::nullopt;
    }
    const int pageCount = input.PageCount();
    const std::vector<std::int64_t> recordBytes = snapshot::PageRecordBytes(input);
    input.EndRun();

    TPdfWork work;
    const auto existing = static_cast<int>(recordBytes.size());
    for (const int n : selection.VisitOrder(0, 0, pageCount)) {
        if (!selection.IsPageSelected(n)) {
            continue;
        }
        ++work.pages;
        if (n <= existing) {
            ++work.existingPages;
            work.recordBytes += recordBytes[static_cast<std::size_t>(n - 1)];
        }
        if (existing > 0) {
            work.playedBytes += recordBytes[static_cast<std::size_t>(std::min(n, existing) - 1)];
        }
    }
    return work;
}

namespace {

/// What the parts of `work` hold together until they are joined, however many they are.
bool partsFitInMemory(const TPdfWork& work) {
    return work.playedBytes + std::int64_t{work.pages} * kPdfJoinBytesPerPage <= kPdfPartsMemory;
}

} // namespace

int PdfPartsFor(const TPdfWork& work, int workers) {
    const std::int64_t worth = work.recordBytes / kRecordBytesPerPdfPart;
    return PdfPartsAsked(work, static_cast<int>(std::min<std::int64_t>(worth, workers)));
}

int PdfPartsAsked(const TPdfWork& work, int parts) {
    const int count = std::min(parts, work.existingPages);
    return count > 1 && partsFitInMemory(work) && CanWritePdfInParts() ? count : 1;
}

TPdfResult WritePdfInParts(const TPdfOpener& open, const std::string& path,
                           const snapshot::TPageSelection& selection, int pages, int parts,
                           const std::string& creator, const TPdfProgress& progress) {
    const int count = std::clamp(parts, 1, std::max(1, pages));
    std::vector<PartResult> results(static_cast<std::size_t>(count));
    PartsProgress shared;
    // The caller hears of the pages done on its own thread: before the parts begin, then every
    // few milliseconds until every part has ended.
    const auto tell = [&] {
        if (progress && !progress(std::min(shared.pagesDone.load(), pages - 1), pages)) {
            shared.stop = true;
        }
    };
    tell();
    {
        std::vector<std::jthread> threads;
        threads.reserve(results.size());
        for (int i = 0; i < count; ++i) {
            // Parts of (nearly) equal size, in output order.
            const TPdfPart part{pages * i / count, pages * (i + 1) / count};
            threads.emplace_back([&, i, part] {
                PartResult& result = results[static_cast<std::size_t>(i)];
                result = writePart(open, path, selection, part, creator, shared);
                if (result.failure) {
                    shared.stop = true;
                }
                const std::lock_guard guard(shared.lock);
                ++shared.partsEnded;
                shared.ended.notify_all();
            });
        }
        std::unique_lock lock(shared.lock);
        while (!shared.ended.wait_for(lock, std::chrono::milliseconds(40),
                                      [&] { return shared.partsEnded == count; })) {
            lock.unlock();
            tell();
            lock.lock();
        }
    } // every part is written or given up here
    // The first failure in page order is the one told, as a single run would tell it.
    for (const PartResult& result : results) {
        if (result.failure) {
            throw platform::EReportError(*result.failure);
        }
    }
    if (!std::ranges::all_of(results, &PartResult::written)) {
        return TPdfResult::prCancelled;
    }
    std::vector<std::string_view> documents;
    documents.reserve(results.size());
    for (const PartResult& result : results) {
        documents.emplace_back(result.pdf.constData(), static_cast<std::size_t>(result.pdf.size()));
    }
    // A write the disk refuses fails the file when it is committed.
    platform::writeWholeFile(path, [&](QIODevice& file) {
        platform::joinPdfDocuments(documents, [&file](std::string_view piece) {
            file.write(piece.data(), static_cast<qint64>(piece.size()));
        });
        return true;
    });
    if (progress) {
        progress(pages, pages);
    }
    return TPdfResult::prWritten;
}

} // namespace preview
