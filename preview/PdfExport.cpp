#include "preview/PdfExport.h"

#include "platform/core/Errors.h"
#include "platform/core/TextCodec.h"
#include "platform/files/WholeFile.h"
#include "platform/gdi/VectorSurface.h"
#include "preview/SurfaceTextWidth.h"

#include <QFileDevice>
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
    , file_(platform::wholeFileDevice(path_))
    , writer_(std::make_unique<QPdfWriter>(file_.get()))
    , painter_(std::make_unique<QPainter>()) {
    writer_->setResolution(kPdfResolution);
}

TPdfDevice::~TPdfDevice() {
    surface_.reset();
    if (painter_->isActive()) {
        painter_->end();
    }
    // An unfinished file is dropped: its temporary copy goes, the name keeps what it had.
    platform::discardWholeFile(*file_);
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
    const QPageLayout layout(QPageSize(QSizeF(std::min(width, height), std::max(width, height)),
                                       QPageSize::Inch, {}, QPageSize::ExactMatch),
                             width > height ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF());
    writer_->setPageLayout(layout);
    if (!painter_->isActive()) {
        if (!file_->open(QIODevice::WriteOnly) || !painter_->begin(writer_.get())) {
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
    surface_.reset();
    if (!painter_->end() || !platform::commitWholeFile(*file_)) {
        cannotCreate(path_);
    }
    return true;
}

TPdfResult WritePdf(TPdfPlayback& player, const std::string& path,
                    const snapshot::TPageSelection& selection, const std::string& creator,
                    const TPdfProgress& progress) {
    TPdfDevice device(path);
    device.setCreator(creator);
    player.SetDevice(&device);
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
    if (!player.BeginRun()) {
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
    int total = 0;
    if (progress) {
        total = static_cast<int>(
            std::ranges::count_if(visits, [&](int n) { return selection.IsPageSelected(n); }));
    }
    int done = 0;
    for (const int n : visits) {
        const auto page = static_cast<std::uint16_t>(n);
        const bool selected = selection.IsPageSelected(n);
        if (selected) {
            if (progress && !progress(done, total)) {
                return TPdfResult::prCancelled;
            }
            // The page record gives the page's size.
            player.GotoPage(page);
            device.startPage(player.SnapshotHeader().pageWidth, player.SnapshotHeader().pageHeight);
            ++done;
        }
        player.skipPage(!selected);
        player.PlayPage(page);
    }
    player.skipPage(false);
    endRun.ended = true;
    player.EndRun();
    if (!device.finish()) {
        throw platform::EReportError("No page is selected.");
    }
    if (progress) {
        progress(done, total);
    }
    return TPdfResult::prWritten;
}

} // namespace preview
