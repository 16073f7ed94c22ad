#include "platform/printing/PrintContext.h"

#include "platform/gdi/RasterSurface.h"
#include "platform/gdi/VectorSurface.h"
#include "platform/printing/QtPrinterSettings.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace platform {

namespace {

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

} // namespace

struct PrintContext::Impl {
    Kind kind = Kind::Information;
    PrinterDriver driver;
    QPrinter printer{QPrinter::HighResolution};
    QPainter painter;
    std::string title;
    bool documentOpen = false;
    bool pageOpen = false;
    bool aborted = false;
    // Measures while no page is open; the page surface draws on the job's painter.
    std::unique_ptr<gdi::Surface> measuring;
    std::unique_ptr<gdi::Surface> page;

    gdi::Surface& current() { return page ? *page : *measuring; }

    void makeMeasuringSurface() {
        auto surface = std::make_unique<gdi::RasterSurface>(1, 1, printer.logicalDpiX(),
                                                            printer.logicalDpiY());
        if (measuring || page)
            copyDrawingState(current(), *surface);
        page.reset();
        measuring = std::move(surface);
    }

    void apply(const DeviceSettings& s) {
        applyDeviceSettings(printer, driver, s, painter.isActive());
    }
};

PrintContext::PrintContext(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl)) {}

PrintContext::~PrintContext() {
    if (impl_->painter.isActive()) {
        impl_->page.reset();
        impl_->printer.abort();
        impl_->painter.end();
    }
}

std::unique_ptr<PrintContext> PrintContext::create(const PrinterDriver& driver,
                                                   const DeviceSettings& settings, Kind kind) {
    auto impl = std::make_unique<Impl>();
    impl->kind = kind;
    impl->driver = driver;
    const QString name = QString::fromStdString(driver.name);
    impl->printer.setPrinterName(name);
    if (impl->printer.printerName() != name ||
        impl->printer.outputFormat() != QPrinter::NativeFormat || !impl->printer.isValid())
        return nullptr;
    impl->printer.setFullPage(false);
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

void PrintContext::startDocument(const std::string& title) {
    impl_->title = title;
    impl_->printer.setDocName(QString::fromStdString(title));
    impl_->documentOpen = true;
    impl_->aborted = false;
}

void PrintContext::startPage() {
    if (!impl_->documentOpen || impl_->pageOpen || impl_->kind != Kind::Printing)
        return;
    impl_->pageOpen = true;
    if (impl_->painter.isActive()) {
        impl_->printer.newPage();
        return;
    }
    // The spooler's answers are not checked: a queue that refuses the job draws into nowhere.
    if (!impl_->painter.begin(&impl_->printer))
        return;
    auto surface = std::make_unique<gdi::VectorSurface>(impl_->painter);
    copyDrawingState(impl_->current(), *surface);
    impl_->page = std::move(surface);
}

void PrintContext::endPage() {
    impl_->pageOpen = false;
}

void PrintContext::endDocument() {
    if (impl_->painter.isActive()) {
        impl_->makeMeasuringSurface();
        impl_->painter.end();
    }
    impl_->documentOpen = false;
    impl_->pageOpen = false;
}

void PrintContext::abortDocument() {
    if (impl_->painter.isActive()) {
        impl_->makeMeasuringSurface();
        impl_->printer.abort();
        impl_->painter.end();
    }
    impl_->documentOpen = false;
    impl_->pageOpen = false;
}

bool PrintContext::pageOpen() const {
    return impl_->pageOpen;
}

} // namespace platform
