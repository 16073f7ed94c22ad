/*
 * Plays a snapshot through the print engine onto a QPdfWriter. WritePdf() owns a device for a
 * whole file and hands it to WritePdfPart(), which drives the player and calls startPage() ahead
 * of each page it outputs; finish() then closes the document. Whether the painter is active tells
 * the device where it stands: inactive until the first startPage(), active until finish() or the
 * destructor ends it.
 */
#include "preview/PdfExport.h"

#include "devices/SurfaceTextWidth.h"
#include "platform/core/Errors.h"
#include "platform/core/TextCodec.h"
#include "platform/files/WholeFile.h"
#include "platform/gdi/VectorSurface.h"
#include "preview/InputFailure.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace preview {

namespace {

[[noreturn]] void cannotCreate(const std::string& path) {
    throw platform::EFOpenError(platform::cannotCreate(path));
}

} // namespace

TPdfDevice::TPdfDevice(std::string path)
    : path_(std::move(path))
    , file_(std::make_unique<platform::WholeFile>(path_))
    , sink_(file_.get())
    , writer_(std::make_unique<QPdfWriter>(sink_))
    , painter_(std::make_unique<QPainter>()) {
    writer_->setResolution(kPdfResolution);
}

// `sink` must outlive the device: only its address is kept, and the destructor may still end the
// painter on it. file_ stays null, so startPage() opens nothing and finish() commits nothing.
TPdfDevice::TPdfDevice(std::string path, QIODevice& sink)
    : path_(std::move(path))
    , sink_(&sink)
    , writer_(std::make_unique<QPdfWriter>(sink_))
    , painter_(std::make_unique<QPainter>()) {
    writer_->setResolution(kPdfResolution);
}

TPdfDevice::~TPdfDevice() {
    surface_.reset();
    if (painter_->isActive()) {
        painter_->end();
    }
    // file_ goes last and drops an unfinished file: its temporary copy goes, the name keeps
    // what it had.
}

int TPdfDevice::XDPI() const {
    return writer_->resolution();
}
int TPdfDevice::YDPI() const {
    return writer_->resolution();
}
int TPdfDevice::PageWidth() const {
    return writer_->width();
}
int TPdfDevice::PageHeight() const {
    return writer_->height();
}

// Measuring needs the painter's surface, so the width is 0 before the first startPage() and after
// finish().
int TPdfDevice::TextWidth(std::string_view text, const TRPTextFont& font) const {
    return surface_ ? SurfaceTextWidth(*surface_, text, font) : 0;
}

void TPdfDevice::setTitle(const std::string& utf8Title) {
    writer_->setTitle(QString::fromStdString(utf8Title));
}

void TPdfDevice::setCreator(const std::string& creator) {
    creator_ = creator;
    writer_->setCreator(QString::fromStdString(creator));
}

void TPdfDevice::startPage(double width, double height) {
    // The size is given short side first and the orientation turns it: 11 × 8.5 inches becomes an
    // 8.5 × 11 page in landscape, and PageWidth() is then 13200 at 1200 dpi. ExactMatch keeps Qt
    // from substituting a standard size that is merely close.
    const QPageLayout layout(QPageSize(QSizeF(std::min(width, height), std::max(width, height)),
                                       QPageSize::Inch, {}, QPageSize::ExactMatch),
                             width > height ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF());
    // The layout must be set before begin() or newPage(), because it takes effect on the page that
    // starts next.
    writer_->setPageLayout(layout);
    if (!painter_->isActive()) {
        // The file is opened with the first page, so a selection that picks no page never opens
        // it.
        if ((file_ && !file_->open(QIODevice::WriteOnly)) || !painter_->begin(writer_.get())) {
            cannotCreate(path_);
        }
        surface_ = std::make_unique<platform::gdi::VectorSurface>(*painter_);
    } else {
        writer_->newPage();
    }
}

bool TPdfDevice::finish() {
    if (!painter_->isActive()) {
        return false;
    }
    // The surface draws through the painter, so it goes first; end() completes the PDF, and only
    // then may the file be committed.
    surface_.reset();
    if (!painter_->end()) {
        cannotCreate(path_);
    }
    if (file_) {
        file_->commit();
    }
    return true;
}

int CountPdfPages(const snapshot::TPageSelection& selection, int pageCount) {
    const std::vector<int> visits = selection.VisitOrder(0, 0, pageCount);
    return static_cast<int>(
        std::ranges::count_if(visits, [&](int n) { return selection.IsPageSelected(n); }));
}

TPdfResult WritePdfPart(TPdfPlayback& player, TPdfDevice& device,
                        const snapshot::TPageSelection& selection, TPdfPart part,
                        const TPdfProgress& progress) {
    player.SetDevice(&device);
    // Declared before EndRun and so destroyed after it: the run ends while the device is still
    // attached.
    struct Detach {
        TPdfPlayback& player;
        ~Detach() {
            try {
                player.SetDevice(nullptr);
            } catch (...) {
                // A run that could not be ended keeps the device; both die with the caller.
            }
        }
    } detach{player};
    if (!BeginRunShowingInputError(player)) {
        return TPdfResult::prInputFailed;
    }
    struct EndRun {
        TPdfPlayback& player;
        bool ended = false;
        ~EndRun() {
            if (!ended) {
                try {
                    player.skipPage(false);
                    player.EndRun();
                } catch (...) {
                    // The run is given up; its failure is already on its way to the caller.
                }
            }
        }
    } endRun{player};
    device.setTitle(platform::ansiToUtf8(player.SnapshotHeader().Title));
    const std::vector<int> visits = selection.VisitOrder(0, 0, player.PageCount());
    const int selected = CountPdfPages(selection, player.PageCount());
    // The default part clamps to the whole selection. With 10 selected pages, the part [4, 7)
    // gives first 4, last 7 and total 3; a part starting past the end becomes empty.
    const int first = std::clamp(part.first, 0, selected);
    const int last = std::clamp(part.last, first, selected);
    const int total = last - first;
    int ordinal = 0; // of the selected pages met so far
    for (const int n : visits) {
        if (ordinal >= last) {
            break; // no page after the part's last one is output, nor read
        }
        const auto page = static_cast<std::uint16_t>(n);
        bool output = false;
        if (selection.IsPageSelected(n)) {
            output = ordinal >= first;
            ++ordinal;
        }
        if (output) {
            // ordinal already counts this page, hence the 1 taken off: the first page of [4, 7)
            // has ordinal 5 and reports 0 of 3.
            if (progress && !progress(ordinal - 1 - first, total)) {
                return TPdfResult::prCancelled;
            }
            // The page record gives the page's size.
            player.GotoPage(page);
            device.startPage(player.PagePosition().pageWidth, player.PagePosition().pageHeight);
        }
        player.skipPage(!output);
        player.PlayPage(page);
    }
    player.skipPage(false);
    // Set before EndRun(), so that the destructor does not call it again if it throws.
    endRun.ended = true;
    player.EndRun();
    return TPdfResult::prWritten;
}

TPdfResult WritePdf(TPdfPlayback& player, const std::string& path,
                    const snapshot::TPageSelection& selection, const std::string& creator,
                    const TPdfProgress& progress) {
    TPdfDevice device(path);
    device.setCreator(creator);
    int total = 0;
    TPdfProgress counting;
    if (progress) {
        counting = [&](int done, int all) {
            total = all;
            return progress(done, all);
        };
    }
    const TPdfResult result = WritePdfPart(player, device, selection, {}, counting);
    if (result != TPdfResult::prWritten) {
        return result;
    }
    if (!device.finish()) {
        throw platform::EReportError("No page is selected.");
    }
    if (progress) {
        // The file is already committed, so the answer to this last call is ignored.
        progress(total, total);
    }
    return result;
}

} // namespace preview
