#include "preview/RPreview.h"

#include "devices/PageFrame.h"
#include "devices/RPRenderDevice.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageBox.h"
#include "platform/gdi/BitmapLimits.h"
#include "platform/gdi/PageImage.h"
#include "platform/gdi/RasterSurface.h"
#include "platform/widgets/BusyCursor.h"
#include "preview/DecorationUpscale.h"
#include "preview/PageDecoration.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace preview {

namespace {

platform::gdi::Color colorOf(const QColor& c) {
    return platform::gdi::rgb(std::uint8_t(c.red()), std::uint8_t(c.green()),
                              std::uint8_t(c.blue()));
}

bool usablePageSize(double inches) {
    return std::isfinite(inches) && inches > 0;
}

} // namespace

TFilePreview::TFilePreview() = default;

TFilePreview::~TFilePreview() {
    try {
        // The qualified call keeps to this class's own version, and the catch is needed because an
        // exception leaving a destructor ends the program.
        TFilePreview::EndPreview();
    } catch (...) {
        // Destruction ends the preview as far as it can.
    }
}

void TFilePreview::SetZoomFactor(double zoom) {
    // The two fits are passed as functions because working one out throws while no preview runs.
    // If that happens, the assignment is not reached and the old zoom stays.
    zoomFactor_ = ResolveZoom(
        zoom, [this] { return FitWidthZoom(); }, [this] { return FitPageZoom(); });
    ZoomChanged();
}

void TFilePreview::SetMonochrome(bool on) {
    // Shadows and monochrome exclude each other, and whichever was set first wins. A refused
    // change leaves the setting as it was; an accepted one shows the next time a page is drawn.
    if (on && shadowDepth_ > 0) {
        platform::showMessage(std::string(kMsgMonochromeWithShadows),
                              platform::MessageKind::Information, platform::MessageButtons::Ok);
        return;
    }
    monochrome_ = on;
}

void TFilePreview::SetShadowDepth(int depth) {
    if (depth > 0 && monochrome_) {
        platform::showMessage(std::string(kMsgShadowsWithMonochrome),
                              platform::MessageKind::Information, platform::MessageButtons::Ok);
        return;
    }
    shadowDepth_ = depth;
}

void TFilePreview::PageChanged() {
    if (OnPageChange) {
        OnPageChange(*this);
    }
}

void TFilePreview::ZoomChanged() {
    // A host that sets OnZoomChange takes over the redraw: RefreshPage is called here only when
    // there is no handler.
    if (OnZoomChange) {
        OnZoomChange(*this);
    } else if (previewing_) {
        RefreshPage();
    }
}

void TFilePreview::IncreaseZoom() {
    SetZoomFactor(IncreasedZoom(zoomFactor_, ZoomInc));
}

void TFilePreview::DecreaseZoom() {
    // No value means there is no smaller zoom to go to, and the present one stays.
    if (const auto zoom = DecreasedZoom(zoomFactor_, ZoomInc)) {
        SetZoomFactor(*zoom);
    }
}

TFitParams TFilePreview::fitParams() const {
    if (!previewing_) {
        throw platform::EReportError(std::string(snapshot::kMsgNotPrinting));
    }
    TFitParams p;
    p.box = measure_;
    if (scrollBox_) {
        p.box.outerWidth = scrollBox_->width();
        p.box.outerHeight = scrollBox_->height();
    }
    p.shadowDepth = shadowDepth_;
    p.ruler = RulerType;
    p.pagePixelsX = xdpi_ * PagePosition().pageWidth;
    p.pagePixelsY = ydpi_ * PagePosition().pageHeight;
    p.marginPercent = MarginPercent;
    p.marginMethod = MarginMethod;
    return p;
}

double TFilePreview::FitWidthZoom() const {
    // The namespace is needed: inside the class the plain name finds this method, not the free
    // function that does the calculation.
    return preview::FitWidthZoom(fitParams());
}

double TFilePreview::FitPageZoom() const {
    return preview::FitPageZoom(fitParams());
}

void TFilePreview::measureScrollBox() {
    QScrollArea& box = *scrollBox_;
    const auto hPolicy = box.horizontalScrollBarPolicy();
    const auto vPolicy = box.verticalScrollBarPolicy();
    box.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both bars off, the viewport is the box less its frame. If it is 600 wide here and 583
    // with the vertical bar on, the bar takes 17.
    const QSize client = box.viewport()->size();
    // Each bar forced on in turn: what it takes from the client area is its size.
    box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    measure_.vertBarWidth = client.width() - box.viewport()->width();
    box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The host's own policies go back before the outer size is read; the frame is worked out from
    // the client size saved above.
    box.setHorizontalScrollBarPolicy(hPolicy);
    box.setVerticalScrollBarPolicy(vPolicy);
    measure_.outerWidth = box.width();
    measure_.outerHeight = box.height();
    measure_.frameWidth = box.width() - client.width();
    measure_.frameHeight = box.height() - client.height();
}

void TFilePreview::replacePicture() {
    QScrollArea& box = *scrollBox_;
    delete picture_;
    // The sheet is kept from one preview to the next unless the host has put another widget in the
    // box. setWidget deletes the widget it replaces and takes ownership of the new one.
    if (!sheet_ || box.widget() != sheet_) {
        box.setWidgetResizable(false);
        box.setWidget(new QWidget);
        sheet_ = box.widget();
    }
    picture_ = new QLabel(sheet_);
    picture_->setObjectName(QStringLiteral("FilePreviewPicture"));
    picture_->setGeometry(0, 0, 100, 100);
    // A child added to a parent that is already visible stays hidden until it is shown.
    picture_->show();
    sheet_->resize(100, 100);
}

void TFilePreview::BeginPreview() {
    if (previewing_) {
        return;
    }
    if (!scrollBox_) {
        throw platform::EReportError(std::string(kMsgScrollBoxMissing));
    }

    device_ = std::make_unique<TRPRenderDevice>();
    SetDevice(device_.get());
    ZoomChanged();
    measureScrollBox();
    bitmap_ = QImage(1, 1, QImage::Format_RGB32);
    replacePicture();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        xdpi_ = RoundEven(screen->logicalDotsPerInchX());
        ydpi_ = RoundEven(screen->logicalDotsPerInchY());
    }
    try {
        // A file that cannot be opened fails here with its message, which the host shows.
        BeginRun();
    } catch (...) {
        releasePreview();
        throw;
    }
    previewing_ = true;
    shownPage_ = 0;
    try {
        ShowPage(1);
    } catch (...) {
        // Nothing of the document could be shown: the preview does not run, so that the host
        // can begin the next document as after any other failed begin.
        EndPreview();
        throw;
    }
}

void TFilePreview::releasePreview() {
    bitmap_ = QImage();
    // The base class lets go of the device before it is destroyed.
    SetDevice(nullptr);
    device_.reset();
}

void TFilePreview::EndPreview() {
    if (!previewing_) {
        return;
    }
    // Cleared before EndRun, so that a call arriving while the run ends finds no preview and
    // returns.
    previewing_ = false;
    EndRun();
    releasePreview();
}

platform::gdi::Rect TFilePreview::drawDecoration(platform::gdi::Surface& surface, int width,
                                                 int height) const {
    TDecoration decoration;
    decoration.width = width;
    decoration.height = height;
    decoration.shadowDepth = shadowDepth_;
    decoration.ruler = RulerType;
    const QWidget* viewport = scrollBox_ ? scrollBox_->viewport() : nullptr;
    if (viewport) {
        decoration.background = colorOf(viewport->palette().color(viewport->backgroundRole()));
    }
    decoration.pageWidth = PagePosition().pageWidth;
    decoration.pageHeight = PagePosition().pageHeight;
    decoration.labelDpi = ydpi_;
    const TGrid grid{GridPen, GridHoriz, GridVert, double(xdpi_), double(ydpi_), zoomFactor_};
    DrawPageDecoration(surface, decoration);
    DrawGrid(surface, decoration, grid);
    return WhitePaper(decoration, grid);
}

QImage TFilePreview::drawPage(std::uint16_t n, int width, int height, double scale) {
    // Qt gives a null image when it has no memory for one.
    const auto had = [](const QImage& image) {
        if (image.isNull()) {
            throw platform::EOutOfMemory();
        }
    };
    QImage bitmap = platform::gdi::newPageImage(width, height);
    had(bitmap);
    bitmap.fill(Qt::white);
    const bool scaled = scale != 1.0;
    if (scaled) {
        // The decoration is laid out in the window's pixels and grows with the screen's;
        // the page itself is drawn at the screen's own resolution below.
        platform::gdi::Rect white;
        {
            platform::gdi::RasterSurface surface(bitmap, xdpi_, ydpi_);
            white = drawDecoration(surface, width, height);
        }
        bitmap = UpscaleDecoration(
            bitmap, QSize(RoundEven(width * scale), RoundEven(height * scale)), white);
        had(bitmap);
    }
    {
        platform::gdi::RasterSurface surface(bitmap, RoundEven(xdpi_ * scale),
                                             RoundEven(ydpi_ * scale));
        const TCanvasBinding bound(*device_, surface);
        if (!scaled) {
            drawDecoration(surface, width, height);
        }

        SetResolution(xdpi_ * scale, ydpi_ * scale);
        SetZoom(zoomFactor_);
        SetUnprintable(0, 0, 0, 0);
        SetDeviceOrigin(RoundEven(LeftBand(RulerType) * scale),
                        RoundEven(TopBand(RulerType) * scale));
        PlayPage(n);
    }
    if (monochrome_) {
        bitmap = bitmap.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                     .convertToFormat(QImage::Format_RGB32);
        had(bitmap);
    }
    return bitmap;
}

void TFilePreview::ShowPage(std::uint16_t n) {
    if (!previewing_) {
        return;
    }
    if (monochrome_) {
        // A depth of 0 passes SetShadowDepth without its message, even in monochrome.
        SetShadowDepth(0);
    }
    SetDeviceOrigin(LeftBand(RulerType), TopBand(RulerType));

    const platform::TBusyCursor busy;
    try {
        showPage(n);
    } catch (...) {
        // The recovery cannot throw, so the rethrow below still carries the original failure to
        // the caller.
        recoverShownPage();
        throw;
    }
}

void TFilePreview::showPage(std::uint16_t n) {
    GotoPage(n);
    PageChanged();
    if (!previewing_) {
        return; // the page-change handler ended the preview
    }

    // The view keeps its place, also when the page cannot be drawn.
    QScrollBar* hBar = scrollBox_ ? scrollBox_->horizontalScrollBar() : nullptr;
    QScrollBar* vBar = scrollBox_ ? scrollBox_->verticalScrollBar() : nullptr;
    struct KeepPlace {
        QScrollBar* bar;
        int value;
        explicit KeepPlace(QScrollBar* b)
            : bar(b)
            , value(b ? b->value() : 0) {
            if (bar) {
                bar->setValue(0);
            }
        }
        ~KeepPlace() {
            if (bar) {
                bar->setValue(value);
            }
        }
        KeepPlace(const KeepPlace&) = delete;
        KeepPlace& operator=(const KeepPlace&) = delete;
    };
    // The horizontal position is restored first, as the ranges are set in that order.
    const KeepPlace vertical(vBar);
    const KeepPlace horizontal(hBar);

    // The page is drawn in the screen's own pixels: on a screen with more pixels than the
    // window's coordinates count, the bitmap has that many more.
    const double scale = ScreenScale();
    const TBitmapSize size = checkedBitmapSize(scale);
    const int m =
        MarginPixels(MarginMethod, xdpi_ * PagePosition().pageWidth, MarginPercent, zoomFactor_);
    bitmap_ = drawPage(n, size.width, size.height, scale);
    bitmapScale_ = scale;
    shownPage_ = PagePosition().pageNumber;

    if (sheet_ && picture_) {
        picture_->setGeometry(m, m, size.width, size.height);
        QPixmap pixmap = QPixmap::fromImage(bitmap_);
        pixmap.setDevicePixelRatio(scale);
        picture_->setPixmap(pixmap);
        sheet_->resize(size.width + 2 * m, size.height + 2 * m);
    }
}

TBitmapSize TFilePreview::checkedBitmapSize(double scale) const {
    const double pageWidth = PagePosition().pageWidth;
    const double pageHeight = PagePosition().pageHeight;
    // Page sizes come from the snapshot: the page, in the screen's own pixels, is bounded per
    // side and in total before its bitmap is sized or anything is drawn.
    if (!usablePageSize(pageWidth) || !usablePageSize(pageHeight) ||
        !platform::gdi::bitmapSizeAllowed(PagePixels(pageWidth, xdpi_, zoomFactor_) * scale,
                                          PagePixels(pageHeight, ydpi_, zoomFactor_) * scale)) {
        throw platform::EReportError(std::string(platform::gdi::kMsgPageSizeOutOfRange));
    }
    const TBitmapSize size =
        PageBitmapSize(pageWidth, pageHeight, xdpi_, ydpi_, zoomFactor_, shadowDepth_, RulerType);
    platform::gdi::checkBitmapSize(size.width * scale, size.height * scale);
    return size;
}

QImage TFilePreview::DrawPageImage(std::uint16_t n) {
    if (!previewing_) {
        throw platform::EReportError(std::string(snapshot::kMsgNotPrinting));
    }
    const double scale = ScreenScale();
    const TBitmapSize size = checkedBitmapSize(scale);
    QImage image;
    try {
        image = drawPage(n, size.width, size.height, scale);
    } catch (...) {
        recoverShownPage();
        throw;
    }
    // Playing the page moved the engine there; the shown page is the current one again.
    if (shownPage_ > 0) {
        GotoPage(shownPage_);
    }
    return image;
}

void TFilePreview::recoverShownPage() noexcept {
    if (!previewing_) {
        return;
    }
    // The failure that brought us here is the one the caller reports; what goes wrong on the
    // way back only ends the preview.
    try {
        if (!Printing() || Aborted()) {
            // The engine gave up its run on the bad page; a new one serves the other pages.
            // The date and time macros keep the time the preview began.
            const auto started = RunValues().startTime;
            EndRun();
            try {
                BeginRun();
            } catch (const snapshot::EInputStreamError& failure) {
                // The file went away while the preview ran: that is shown besides the failure
                // the caller reports.
                platform::showApplicationError(failure);
                endAfterFailure();
                return;
            }
            RunValues().startTime = started;
        }
        if (shownPage_ > 0) {
            GotoPage(shownPage_);
            PageChanged();
        }
    } catch (...) {
        endAfterFailure();
    }
}

void TFilePreview::endAfterFailure() noexcept {
    try {
        EndPreview();
    } catch (...) {
        // EndPreview may have thrown from EndRun, before it released the device and the bitmap;
        // that is made up for here.
        previewing_ = false;
        releasePreview();
    }
}

double TFilePreview::ScreenScale() const {
    const double scale = scrollBox_ ? scrollBox_->devicePixelRatioF() : 1.0;
    // A ratio that is zero, negative or not finite counts as 1, so the sizes multiplied by it stay
    // usable.
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

void TFilePreview::RefreshPage() {
    ShowPage(PagePosition().pageNumber);
}

void TFilePreview::ShowNextPage() {
    if (previewing_ && PagePosition().next > 0) {
        // The position's next entry only tells whether there is a page to go to; the number comes
        // from PageInc. From page 3 with PageInc 2 this shows page 5, and ShowPreviousPage shows
        // page 1.
        ShowPage(std::uint16_t(PagePosition().pageNumber + PageInc));
    }
}

void TFilePreview::ShowPreviousPage() {
    if (previewing_ && PagePosition().previous > 0) {
        ShowPage(std::uint16_t(PagePosition().pageNumber - PageInc));
    }
}

} // namespace preview
