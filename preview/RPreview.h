// TFilePreview: the playback engine turned towards the screen. It draws one page of a snapshot
// at a time into an off-screen bitmap at the screen's resolution times a zoom factor, with a
// frame, an optional drop shadow, rulers and grid, and shows that bitmap as a picture inside
// the host's scroll box. Scrolling only moves the picture; the page is drawn again only when
// it or the zoom changes.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "preview/PreviewGeometry.h"
#include "snapshot/RPFPrint.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace platform::gdi {
class Surface;
}

namespace preview {

class TRPRenderDevice;

inline constexpr std::string_view kMsgScrollBoxMissing =
    "ScrollBox must be assigned for FilePreview component";
inline constexpr std::string_view kMsgMonochromeWithShadows =
    "Monochrome not allowed while shadows are in effect.\rChange ShadowDepth to 0 first";
inline constexpr std::string_view kMsgShadowsWithMonochrome =
    "Shadows not allowed while monochrome in effect.\rChange Monochrome to false first";

class TFilePreview : public snapshot::TFilePrinter {
public:
    using TNotifyEvent = std::function<void(TFilePreview& sender)>;

    TFilePreview();
    ~TFilePreview() override;

    snapshot::TDestination DestinationKind() const override { return snapshot::rdPreview; }

    // --- Published properties -----------------------------------------------------------------

    /// Where the page picture is placed; cleared when that scroll area is destroyed.
    QScrollArea* ScrollBox() const { return scrollBox_; }
    void SetScrollBox(QScrollArea* scrollBox) { scrollBox_ = scrollBox; }

    double ZoomFactor() const { return zoomFactor_; }
    /// Negative values select a fit (at or below -1.9 the page width, else the whole page);
    /// others are clamped to 10..200. Notifies OnZoomChange; without a handler a running
    /// preview redraws at once.
    void SetZoomFactor(double zoom);
    int ZoomInc = 10;

    bool Monochrome() const { return monochrome_; }
    /// Refused (with a message box) while ShadowDepth > 0.
    void SetMonochrome(bool on);
    int ShadowDepth() const { return shadowDepth_; }
    /// A depth above 0 is refused (with a message box) while Monochrome is on.
    void SetShadowDepth(int depth);

    TMarginMethod MarginMethod = mmFixed;
    double MarginPercent = 0;
    TRulerType RulerType = rtNone;
    platform::gdi::Pen GridPen;
    double GridHoriz = 0;
    double GridVert = 0;
    int PageInc = 1;

    TNotifyEvent OnZoomChange;
    TNotifyEvent OnPageChange;

    // --- Operations ---------------------------------------------------------------------------

    /// Begins previewing the snapshot named by FileName or attached, and shows page 1. Does
    /// nothing while a preview runs. When the input cannot be opened the engine has shown why;
    /// the preview stays idle and the caller is stopped with the silent platform::EAbort.
    virtual void BeginPreview();
    virtual void EndPreview();
    bool Previewing() const { return previewing_; }

    /// Draws page n (the nearest existing page when n is outside the document).
    virtual void ShowPage(std::uint16_t n);
    void RefreshPage();
    /// Draws page n (1-based, within the document) as ShowPage would draw it, at the zoom and
    /// scale of the shown page (as PageBitmap, in the screen's pixels), without showing it: the
    /// shown page stays the current one. For a view of several pages at once.
    QImage DrawPageImage(std::uint16_t n);
    void ShowNextPage();
    void ShowPreviousPage();
    void IncreaseZoom();
    void DecreaseZoom();

    /// The zoom (percent) at which the page fills the scroll box's width, or fits in it whole.
    /// Both fail while no preview runs.
    double FitWidthZoom() const;
    double FitPageZoom() const;

    // --- What is shown ------------------------------------------------------------------------

    /// The picture in the scroll box (stays after EndPreview until the next BeginPreview);
    /// its object name is "FilePreviewPicture".
    QLabel* Picture() const { return picture_; }
    /// The page bitmap as last drawn, in the screen's pixels.
    const QImage& PageBitmap() const { return bitmap_; }
    /// Screen pixels per window pixel of the page bitmap as last drawn.
    double PageBitmapScale() const { return bitmapScale_; }
    /// Screen pixels per window pixel where the scroll box is now (the screen's device pixel
    /// ratio); a page drawn at another scale wants RefreshPage.
    double ScreenScale() const;
    /// The scroll box as measured by BeginPreview.
    const TScrollBoxMeasure& ScrollBoxMeasure() const { return measure_; }
    int ScreenXDPI() const { return xdpi_; }
    int ScreenYDPI() const { return ydpi_; }

protected:
    virtual void PageChanged();
    virtual void ZoomChanged();

private:
    TFitParams fitParams() const;
    void measureScrollBox();
    void replacePicture();
    void releasePreview();
    /// Frame, shadow, rulers and grid of a width × height page bitmap; returns the part of the
    /// paper they leave white (see WhitePaper).
    platform::gdi::Rect drawDecoration(platform::gdi::Surface& surface, int width,
                                       int height) const;
    /// The page bitmap of page n, decoration and records: width × height window pixels,
    /// each `scale` × `scale` screen pixels.
    QImage drawPage(std::uint16_t n, int width, int height, double scale);
    void showPage(std::uint16_t n);
    /// The page bitmap's size in window pixels at the current zoom, after checking that the
    /// header's page size makes a bitmap that may be drawn at `scale`.
    TBitmapSize checkedBitmapSize(double scale) const;
    /// After a page failed: the engine is made ready again (a new run when it gave up its run)
    /// and positioned on the page that is still on screen, and the host is told that page.
    void recoverShownPage() noexcept;
    void endAfterFailure() noexcept;

    QPointer<QScrollArea> scrollBox_;
    QPointer<QWidget> sheet_;
    QPointer<QLabel> picture_;
    QImage bitmap_;
    std::unique_ptr<TRPRenderDevice> device_;
    TScrollBoxMeasure measure_;
    bool previewing_ = false;
    /// The page the picture shows; 0 before the first page is drawn.
    std::uint16_t shownPage_ = 0;
    double bitmapScale_ = 1;
    double zoomFactor_ = 100;
    bool monochrome_ = false;
    int shadowDepth_ = 0;
    int xdpi_ = 96;
    int ydpi_ = 96;
};

} // namespace preview
