// The Surface on a device that keeps drawings as vectors (QPrinter, QPdfWriter, QPicture):
// shapes stay shapes and text stays text.
//
// Such a device cannot read its pixels back, so:
// - raster modes are worked out against white paper: pmBlack, pmWhite, pmCopy and pmNotCopy
//   paint exactly; pmNop paints nothing; every other mode paints the colour it would give on
//   white, and nothing when that colour is white (pmXor with a black pen draws black,
//   pmMask leaves the paper as it is, the focus rectangle comes out as black dots);
// - ternary image operations use the device's blend modes where it has them: SRCAND as
//   multiply, SRCPAINT as lighten, SRCINVERT as difference (exact on black and white pixels);
//   without blend modes, and for the other codes that read the destination, the image is
//   copied; pattern operations paint the result on white;
// - floodFill() does nothing and getPixel() returns ColorInvalid.
// Images are stored lossless, and an image of the same pixels drawn again is stored once.
#pragma once

#include "platform/gdi/QtSurface.h"

namespace platform::gdi {

class VectorSurface final : public QtSurface {
public:
    /// Paints on `device` with an own painter; the resolution is the device's.
    explicit VectorSurface(QPaintDevice& device);
    /// Paints with the caller's active painter (e.g. one spanning the pages of a print job).
    explicit VectorSurface(QPainter& painter);

    bool isRaster() const override { return false; }
    Color getPixel(Point) const override { return kColorInvalid; }
    void floodFill(Point, Color, FloodFillStyle) override {}

protected:
    void paintWithMode(TPenMode mode, const QRect& bounds, const PaintFn& paint) override;
    std::optional<Color> sourceColor(TPenMode mode, Color color) const override;
    void paintThinLines(QPainter& painter, const std::vector<QPolygon>& lines, TPenStyle style,
                        const QColor& color, const std::optional<QColor>& gapColor) override;
    void transferImage(const QRect& dest, const QImage& image, Rop3 rop) override;
    void transferPattern(const QRect& dest, Rop3 rop) override;
    void placeImage(const QRect& dest, const QImage& image) override;
};

} // namespace platform::gdi
