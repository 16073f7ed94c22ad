// The Surface on a bitmap: every raster mode and ternary operation exact per pixel, shapes
// without antialiasing so that edges land on the pixels the old platform gives, text smoothed.
#pragma once

#include "platform/gdi/QtSurface.h"

#include <QImage>

#include <memory>

namespace platform::gdi {

namespace detail {
/// Holds the image before the painting base class opens its painter on it.
struct RasterImageHolder {
    std::unique_ptr<QImage> ownImage;
    QImage* image = nullptr;
};
} // namespace detail

class RasterSurface final : private detail::RasterImageHolder, public QtSurface {
public:
    /// An own image of width × height pixels filled with `background`. Fails with
    /// EReportError(kMsgPageSizeOutOfRange) beyond the bounds of BitmapLimits.h, and with
    /// EOutOfMemory when the pixels cannot be had.
    RasterSurface(int width, int height, int dpiX = 96, int dpiY = 96, Color background = clWhite);
    /// Draws on the caller's image, which must outlive the surface and not be painted on by
    /// anyone else meanwhile. Images without 32-bit pixels are converted to RGB32 first (failing
    /// with EOutOfMemory when Qt has no memory for the copy).
    RasterSurface(QImage& image, int dpiX, int dpiY);
    ~RasterSurface() override;

    const QImage& image() const { return *RasterImageHolder::image; }

    bool isRaster() const override { return true; }
    Color getPixel(Point p) const override;
    void floodFill(Point start, Color color, FloodFillStyle style) override;

protected:
    void paintWithMode(TPenMode mode, const QRect& bounds, const PaintFn& paint) override;
    std::optional<Color> sourceColor(TPenMode mode, Color color) const override;
    void paintThinLines(QPainter& painter, const std::vector<QPolygon>& lines, TPenStyle style,
                        const QColor& color, const std::optional<QColor>& gapColor) override;
    void transferImage(const QRect& dest, const QImage& image, Rop3 rop) override;
    void transferPattern(const QRect& dest, Rop3 rop) override;

private:
    /// A transparent scratch image for the device pixels of `area` (inside the surface): its
    /// pixel (0, 0) stands for the area's top left. Read and write it through scratchRow().
    QImage& scratch(const QRect& area);
    /// Row y (a device row of the area) of the scratch image, indexed by device x.
    struct ScratchRow {
        QRgb* pixels;
        int left;
        QRgb& operator[](int x) const { return pixels[x - left]; }
    };
    ScratchRow scratchRow(int y);
    /// Puts the opaque pixels of the scratch image for `area` onto the surface.
    void commitScratch(const QRect& area);
    Color pixelAt(int x, int y) const;

    std::unique_ptr<QImage> scratch_;
    QSize scratchSize_;
    QPoint scratchOrigin_;
};

} // namespace platform::gdi
