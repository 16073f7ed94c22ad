// snaptool pdf FILE|--builtin -o OUT.pdf [--pages SELECTION]
// Plays the snapshot as the printer gets it (records meant for printers included, zoom 100, no
// unprintable edges) onto a PDF at 1200 dpi: one PDF page per selected page, each of the page's
// own size, shapes as vectors and texts as real text; the snapshot's title is the document's.
#include "platform/core/Errors.h"
#include "platform/core/TextCodec.h"
#include "platform/gdi/VectorSurface.h"
#include "preview/RPPrinterDevice.h"
#include "previewer/DefaultPrintout.h"
#include "snapshot/PageSelection.h"
#include "snapshot/RPFPrint.h"
#include "tools/snaptool/CommandLine.h"
#include "tools/snaptool/Commands.h"
#include "tools/snaptool/Replay.h"
#include "tools/snaptool/SnapshotSource.h"

#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <variant>

namespace snaptool {

namespace {

constexpr const char* PdfUsage = "snaptool pdf FILE|--builtin -o OUT.pdf [--pages SELECTION]";
constexpr int PdfResolution = 1200;

struct PdfOptions {
    std::string source;
    std::string output;
    std::string pages;
};

std::variant<PdfOptions, int> parse(const Arguments& args) {
    PdfOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "-o" && hasValue) {
            o.output = args[++i];
        } else if (a == "--pages" && hasValue) {
            o.pages = args[++i];
        } else if (o.source.empty() && (a == "--builtin" || !a.starts_with("-"))) {
            o.source = a;
        } else {
            return usageError("unexpected argument: " + a, PdfUsage);
        }
    }
    if (o.source.empty() || o.output.empty()) {
        return usageError("pdf takes one snapshot file or --builtin and -o OUT.pdf", PdfUsage);
    }
    return o;
}

// The page of a PDF as an output device: drawn as vectors at the writer's resolution. There is
// no canvas before the first page is started. Texts that ask for the output printer read "PDF"
// for its name, "snaptool" for its driver and the output file as given for its port.
class PdfDevice final : public preview::TRPBaseDevice {
public:
    explicit PdfDevice(QPdfWriter& writer)
        : writer_(writer) {}

    std::string DeviceName() const override { return "PDF"; }
    std::string DriverName() const override { return "snaptool"; }
    std::string PortName() const override { return writer_.objectName().toStdString(); }

    platform::gdi::Surface* Canvas() override { return surface_.get(); }
    int XDPI() const override { return writer_.resolution(); }
    int YDPI() const override { return writer_.resolution(); }
    int PageWidth() const override { return writer_.width(); }
    int PageHeight() const override { return writer_.height(); }
    int TextWidth(std::string_view text, const preview::TRPTextFont& font) const override {
        return surface_ ? preview::SurfaceTextWidth(*surface_, text, font) : 0;
    }

    /// Starts a page of width × height inches.
    void startPage(double width, double height) {
        const QPageLayout layout(QPageSize(QSizeF(std::min(width, height), std::max(width, height)),
                                           QPageSize::Inch, {}, QPageSize::ExactMatch),
                                 width > height ? QPageLayout::Landscape : QPageLayout::Portrait,
                                 QMarginsF());
        writer_.setPageLayout(layout);
        if (!painter_.isActive()) {
            if (!painter_.begin(&writer_)) {
                throw platform::EFOpenError("Cannot create file \"" +
                                            writer_.objectName().toStdString() + "\".");
            }
            surface_ = std::make_unique<platform::gdi::VectorSurface>(painter_);
        } else {
            writer_.newPage();
        }
    }

    /// Writes the file; false when no page was started.
    bool finish() {
        if (!painter_.isActive()) {
            return false;
        }
        surface_.reset();
        return painter_.end();
    }

private:
    QPdfWriter& writer_;
    QPainter painter_;
    std::unique_ptr<platform::gdi::Surface> surface_;
};

// The engine with the printer's destination; pages left out are still replayed (drawing
// nothing) so that the state they set carries over as it does on a printer.
class PdfPlayback final : public snapshot::TFilePrinter {
public:
    void skipPage(bool on) { setPageSkipped(on); }
};

} // namespace

int runPdfCommand(const Arguments& args) {
    const auto parsed = parse(args);
    if (const int* status = std::get_if<int>(&parsed)) {
        return *status;
    }
    const PdfOptions& o = std::get<PdfOptions>(parsed);
    return runReportingFailures([&] {
        const std::unique_ptr<QGuiApplication> app = guiApplicationIfNone();
        QPdfWriter writer(QString::fromStdString(o.output));
        writer.setObjectName(QString::fromStdString(o.output));
        writer.setResolution(PdfResolution);
        writer.setCreator(QStringLiteral("snaptool"));
        PdfDevice device(writer);
        PdfPlayback player;
        player.SetDevice(&device);
        const auto builtin = attachSource(player, o.source);
        if (o.source == "--builtin" && !builtin) {
            throw platform::EReportError(std::string(previewer::MsgResourceMissing));
        }
        if (!player.BeginRun()) {
            return ExitFailure;
        }
        writer.setTitle(
            QString::fromStdString(platform::ansiToUtf8(player.SnapshotHeader().Title)));
        const snapshot::TPageSelection selection(snapshot::DefaultFirstPage,
                                                 snapshot::DefaultLastPage, o.pages);
        for (const int n : selection.VisitOrder(0, 0, player.PageCount())) {
            const auto page = static_cast<std::uint16_t>(n);
            const bool selected = selection.IsPageSelected(n);
            if (selected) {
                // The page record gives the page's size.
                player.GotoPage(page);
                device.startPage(player.SnapshotHeader().pageWidth,
                                 player.SnapshotHeader().pageHeight);
            }
            player.skipPage(!selected);
            player.PlayPage(page);
        }
        player.skipPage(false);
        player.EndRun();
        if (!device.finish()) {
            QFile::remove(QString::fromStdString(o.output));
            throw platform::EReportError("No page is selected.");
        }
        return 0;
    });
}

} // namespace snaptool
