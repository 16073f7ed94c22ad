/*
 * Runs print jobs by painting pages into a temporary PDF shaped by the queue's layout and passing
 * the finished file to CUPS. A context starts with a small measuring surface. The first page of a
 * document opens the PDF, painter and page surface, and later pages go on with the same three.
 * Ending the document commits and submits the file, while aborting or destroying the context
 * discards it. An active painter is the mark that a job exists, and the drawing state is copied at
 * each switch between measuring and page surfaces, so callers keep their pen, font and position.
 */
#include "platform/printing/PrintContext.h"

#include "platform/core/Errors.h"
#include "platform/files/WholeFile.h"
#include "platform/gdi/RasterSurface.h"
#include "platform/gdi/VectorSurface.h"
#include "platform/printing/QtPrinterSettings.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryFile>

#include <cups/cups.h>
#include <optional>

namespace platform {

namespace {

// Used wherever one surface replaces another. A state left out here would silently fall back to
// the new surface's default when a job begins or ends.
void copyDrawingState(const gdi::Surface& from, gdi::Surface& to) {
    to.setPen(from.pen());
    to.setBrush(from.brush());
    to.setBkMode(from.bkMode());
    to.setBkColor(from.bkColor());
    to.setTextColor(from.textColor());
    to.setTextAlign(from.textAlign());
    to.setPolyFillMode(from.polyFillMode());
    to.setArcDirection(from.arcDirection());
    to.setStretchMode(from.stretchMode());
    to.moveTo(from.currentPosition());
    to.selectFont(from.font());
}

// The job's options: what the spooler carries out for the whole job.
class JobOptions {
public:
    JobOptions(const PrinterDriver& driver, const DeviceSettings& s, const QPageLayout& layout) {
        const QPageSize size = layout.pageSize();
        const QSizeF mm = size.size(QPageSize::Millimeter);
        // A size without a standard key is spelled out in millimetres with one decimal: 100 by 150
        // becomes "Custom.100.0x150.0mm".
        add("media", size.id() != QPageSize::Custom
                         ? size.key().toStdString()
                         : "Custom." + QString::number(mm.width(), 'f', 1).toStdString() + "x" +
                               QString::number(mm.height(), 'f', 1).toStdString() + "mm");
        if (layout.orientation() == QPageLayout::Landscape) {
            add("orientation-requested", "4");
        }
        if (s.has(dmCopies) && s.copies > 1) {
            add("copies", std::to_string(s.copies));
        }
        if (s.has(dmCollate)) {
            add("Collate", s.collate == 1 ? "True" : "False");
        }
        // With the duplex flag set, any value other than the two double-sided ones asks for
        // one-sided. Without the flag nothing is sent and the queue's own default holds.
        if (s.has(dmDuplex)) {
            add("sides", s.duplex == dmDuplexVertical     ? "two-sided-long-edge"
                         : s.duplex == dmDuplexHorizontal ? "two-sided-short-edge"
                                                          : "one-sided");
        }
        // The settings carry a bin number but the spooler wants the bin's keyword. A number that
        // matches no bin adds no option.
        if (s.has(dmDefaultSource)) {
            for (const PrinterBin& bin : driver.bins) {
                if (bin.code == s.defaultSource) {
                    add("media-source", bin.keyword);
                }
            }
        }
    }
    // The option array belongs to this object, hence the deleted copies: two owners would free it
    // twice.
    ~JobOptions() { cupsFreeOptions(count_, options_); }
    JobOptions(const JobOptions&) = delete;
    JobOptions& operator=(const JobOptions&) = delete;

    int count() const { return count_; }
    cups_option_t* options() const { return options_; }

private:
    void add(const char* name, const std::string& value) {
        // CUPS may move the array as it grows and returns the new count, so both members must be
        // updated by every call.
        count_ = cupsAddOption(name, value.c_str(), count_, &options_);
    }

    int count_ = 0;
    cups_option_t* options_ = nullptr;
};

} // namespace

struct PrintContext::Impl {
    Kind kind = Kind::Information;
    PrinterDriver driver;
    DeviceSettings settings;
    // The queue's own printer: resolution, paper and printable area.
    QPrinter printer{QPrinter::HighResolution};
    // A job is drawn into a PDF of the queue's geometry and handed to the spooler as a whole
    // when it ends, so that an aborted job never reaches the queue. The temporary file only
    // holds the name; the PDF goes through a checked whole-file write, so that a full disk
    // fails the job instead of queueing a truncated document.
    std::unique_ptr<QTemporaryFile> file;
    std::unique_ptr<WholeFile> output;
    std::unique_ptr<QPdfWriter> job;
    // Declared after the writer, output and file, so that it is destroyed before the device it
    // paints on.
    QPainter painter;
    std::string title;
    bool documentOpen = false;
    bool pageOpen = false;
    // Measures while no page is open; the page surface draws on the job's painter.
    std::unique_ptr<gdi::Surface> measuring;
    std::unique_ptr<gdi::Surface> page;

    // The page surface stays current between pages too, until the job ends and a measuring surface
    // takes over.
    gdi::Surface& current() { return page ? *page : *measuring; }

    // The new surface is filled before the old one is released, because the state is read from the
    // old one. On the first call there is neither, and the defaults stand.
    void makeMeasuringSurface() {
        auto surface = std::make_unique<gdi::RasterSurface>(1, 1, printer.logicalDpiX(),
                                                            printer.logicalDpiY());
        if (measuring || page) {
            copyDrawingState(current(), *surface);
        }
        page.reset();
        measuring = std::move(surface);
    }

    void apply(const DeviceSettings& s) {
        // Copies, duplex and bin apply to a whole job, so the stored settings are frozen once
        // painting has begun. A later change reaches only the printer and the layout of coming
        // pages.
        if (!painter.isActive()) {
            settings = s;
        }
        applyDeviceSettings(printer, driver, s, false);
        // A layout set between pages is the next page's.
        if (painter.isActive()) {
            job->setPageLayout(printer.pageLayout());
        }
    }

    void beginJob() {
        file = std::make_unique<QTemporaryFile>();
        if (!file->open()) {
            failJob(file->fileTemplate());
        }
        file->close();
        output = std::make_unique<WholeFile>(QFile::encodeName(file->fileName()).toStdString());
        if (!output->open(QIODevice::WriteOnly)) {
            failJob(file->fileName());
        }
        job = std::make_unique<QPdfWriter>(output.get());
        job->setResolution(printer.resolution());
        job->setPageLayout(printer.pageLayout());
        job->setTitle(QString::fromStdString(title));
        if (!painter.begin(job.get())) {
            failJob(file->fileName());
        }
    }

    // Releases writer, output and file in that order, as each relies on the next. The path stays
    // valid because callers pass a string returned by value, not one held by the file.
    [[noreturn]] void failJob(const QString& path) {
        job.reset();
        output.reset();
        file.reset();
        throw EFOpenError(cannotCreate(QFile::encodeName(path).toStdString()));
    }

    // Ends the job's PDF and drops it: nothing of the job reaches a queue.
    void dropJob() {
        // The page surface draws on the painter, so it is replaced before the painter ends.
        makeMeasuringSurface();
        painter.end();
        job.reset();
        output.reset();
        file.reset();
    }

    // Ends the job's PDF and hands it to the spooler. A PDF that could not be written whole
    // fails with the output's message and reaches no queue.
    void submitJob() {
        makeMeasuringSurface();
        // Read before the writer goes away; the media and orientation options are taken from it.
        const QPageLayout lastLayout = job->pageLayout();
        const bool ended = painter.end();
        job.reset();
        if (!ended) {
            failJob(file->fileName());
        }
        try {
            // Commits only after the painter has ended and the writer is gone, when the PDF is
            // complete. On failure the temporary file is dropped and the error passed on.
            output->commit();
        } catch (...) {
            output.reset();
            file.reset();
            throw;
        }
        const JobOptions options(driver, settings, lastLayout);
        const QByteArray path = QFile::encodeName(file->fileName());
        // The spooler's answer is not checked, as a job runs to its end without one.
        cupsPrintFile2(CUPS_HTTP_DEFAULT, driver.name.c_str(), path.constData(), title.c_str(),
                       options.count(), options.options());
        // The temporary file must outlast the print call, which reads it by path.
        output.reset();
        file.reset();
    }
};

PrintContext::PrintContext(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl)) {}

PrintContext::~PrintContext() {
    if (impl_->painter.isActive()) {
        impl_->dropJob();
    }
}

std::unique_ptr<PrintContext> PrintContext::create(const PrinterDriver& driver,
                                                   const DeviceSettings& settings, Kind kind) {
    auto impl = std::make_unique<Impl>();
    impl->kind = kind;
    impl->driver = driver;
    const QString name = QString::fromStdString(driver.name);
    impl->printer.setPrinterName(name);
    // The name is read back because the printer object may not accept it; a queue that cannot be
    // used yields null.
    if (impl->printer.printerName() != name ||
        impl->printer.outputFormat() != QPrinter::NativeFormat || !impl->printer.isValid()) {
        return nullptr;
    }
    impl->printer.setFullPage(false);
    // Settings come before the measuring surface, which takes its resolution from the printer.
    impl->apply(settings);
    impl->makeMeasuringSurface();
    return std::unique_ptr<PrintContext>(new PrintContext(std::move(impl)));
}

PrintContext::Kind PrintContext::kind() const {
    return impl_->kind;
}

int PrintContext::dpiX() const {
    return impl_->printer.logicalDpiX();
}

int PrintContext::dpiY() const {
    return impl_->printer.logicalDpiY();
}

PrintPageGeometry PrintContext::geometry() const {
    const QPageLayout layout = impl_->printer.pageLayout();
    const int resolution = impl_->printer.resolution();
    const QRect full = layout.fullRectPixels(resolution);
    const QRect paint = layout.paintRectPixels(resolution);
    // The offsets are the unprintable left and top margins in device pixels: a paint area starting
    // at x 100 on a sheet starting at 0 gives 100.
    return {full.width(),         full.height(), paint.x() - full.x(),
            paint.y() - full.y(), paint.width(), paint.height()};
}

void PrintContext::reset(const DeviceSettings& settings) {
    impl_->apply(settings);
}

gdi::Surface& PrintContext::surface() {
    return impl_->current();
}

void PrintContext::takeDrawingState(const gdi::Surface& from) {
    copyDrawingState(from, impl_->current());
}

// Only notes the title. The job begins with the first page, so a document without pages submits
// nothing.
void PrintContext::startDocument(const std::string& title) {
    impl_->title = title;
    impl_->documentOpen = true;
}

void PrintContext::startPage() {
    if (!impl_->documentOpen || impl_->pageOpen || impl_->kind != Kind::Printing) {
        return;
    }
    // Page breaks are made here rather than in endPage, so no blank sheet follows the last page.
    if (impl_->painter.isActive()) {
        impl_->job->newPage();
        impl_->pageOpen = true;
        return;
    }
    impl_->beginJob();
    impl_->pageOpen = true;
    auto surface = std::make_unique<gdi::VectorSurface>(impl_->painter);
    copyDrawingState(impl_->current(), *surface);
    impl_->page = std::move(surface);
}

void PrintContext::endPage() {
    impl_->pageOpen = false;
}

void PrintContext::endDocument() {
    if (impl_->painter.isActive()) {
        impl_->submitJob();
    }
    impl_->documentOpen = false;
    impl_->pageOpen = false;
}

void PrintContext::abortDocument() {
    if (impl_->painter.isActive()) {
        impl_->dropJob();
    }
    impl_->documentOpen = false;
    impl_->pageOpen = false;
}

bool PrintContext::pageOpen() const {
    return impl_->pageOpen;
}

} // namespace platform
