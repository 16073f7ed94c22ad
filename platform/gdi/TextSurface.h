// A surface that paints nothing and keeps the texts drawn on it, for reading a page's texts
// (snaptool text, a text search) without paying for pixels: a page of any size, and drawing
// operations of any size on it, cost no memory for what they would show.
//
// Drawing state, fonts, text measurement, paths and the current position behave as on a bitmap
// of the same size and resolution, so that whatever plays onto it lays its texts out as on the
// page; shapes, areas and images are dropped.
#pragma once

#include "platform/gdi/QtSurface.h"

#include <QPaintDevice>

#include <memory>
#include <string>
#include <vector>

namespace platform::gdi {

namespace detail {
/// Holds the paint device before the painting base class opens its painter on it.
struct NullDeviceHolder {
    std::unique_ptr<QPaintDevice> device;
};
} // namespace detail

class TextSurface final : private detail::NullDeviceHolder, public QtSurface {
public:
    /// One text as it was drawn.
    struct Text {
        /// Where it was drawn, in device pixels (the origin mapped by the world transform).
        Point origin;
        std::string utf8;
        friend bool operator==(const Text&, const Text&) = default;
    };

    /// A surface of width × height pixels (each at least 1) at the given resolution.
    TextSurface(int width, int height, int dpiX = 96, int dpiY = 96);
    ~TextSurface() override;

    /// Every text drawn since the surface was made or cleared, in drawing order.
    const std::vector<Text>& texts() const { return texts_; }
    void clearTexts() { texts_.clear(); }

    bool isRaster() const override { return false; }
    Color getPixel(Point) const override { return kColorInvalid; }
    void floodFill(Point, Color, FloodFillStyle) override {}
    void extTextOut(Point origin, std::string_view utf8,
                    const TextOutOptions& options = {}) override;
    void stretchBlt(const Rect&, const Image32&, const Rect&, Rop3) override {}
    void alphaBlend(const Rect&, const Image32&, const Rect&, int = 255) override {}
    void brushCopy(const Rect&, const Image32&, const Rect&, Color) override {}

protected:
    void paintWithMode(TPenMode, const QRect&, const PaintFn&) override {}
    std::optional<Color> sourceColor(TPenMode, Color color) const override { return color; }
    void paintThinLines(QPainter&, const std::vector<QPolygon>&, TPenStyle, const QColor&,
                        const std::optional<QColor>&) override {}
    void transferImage(const QRect&, const QImage&, Rop3) override {}
    void transferPattern(const QRect&, Rop3) override {}

private:
    std::vector<Text> texts_;
};

} // namespace platform::gdi
