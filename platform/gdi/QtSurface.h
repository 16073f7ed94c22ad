// The part of the Qt back ends that raster and vector devices share: drawing state, paths,
// fonts, text, and the geometry of every primitive under the old platform's pixel rules.
//
// Every shape is built as a centre-line path in pixel-index coordinates (pixel (x, y) is the
// point (x, y)); its inside is that path filled with pixel-centre sampling (which leaves the
// right and bottom edge out), a one-pixel outline walks the rounded vertices with the line
// rasterizer, a wider pen strokes the path with round joins and caps. The back end decides how
// the painted pixels combine with what is there (the pen's raster mode).
#pragma once

#include "platform/gdi/DrawingState.h"
#include "platform/gdi/QtFont.h"
#include "platform/gdi/Surface.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::gdi {

QColor toQColor(Color color);
QTransform toQTransform(const Transform& transform);

class QtSurface : public Surface {
public:
    ~QtSurface() override;

    QPainter& painter() { return *painter_; }

    Size size() const override;
    int dpiX() const override { return dpiX_; }
    int dpiY() const override { return dpiY_; }

    void resetClip() override;
    void setClipRects(std::span<const Rect> rects, ClipCombine combine) override;
    std::optional<std::vector<Rect>> clipRects() const override;
    Rect clipBox() const override;

    int save() override;
    void restore(int level = -1) override;

    FontPtr createFont(const LogFont& logFont) override;
    TextMetrics textMetrics() const override { return realised().metrics(); }
    Size textExtent(std::string_view utf8) const override;
    std::vector<std::uint8_t> faceCharSets(std::string_view faceName) const override;

    void lineTo(Point p) override;
    void rectangle(const Rect& box) override;
    void ellipse(const Rect& box) override;
    void roundRect(const Rect& box, int cornerWidth, int cornerHeight) override;
    void arc(const Rect& box, Point start, Point end) override;
    void chord(const Rect& box, Point start, Point end) override;
    void pie(const Rect& box, Point start, Point end) override;
    void polygon(std::span<const Point> points) override;
    void polyline(std::span<const Point> points) override;
    void polylineTo(std::span<const Point> points) override;
    void polyPolygon(std::span<const Point> points, std::span<const int> counts) override;
    void polyPolyline(std::span<const Point> points, std::span<const int> counts) override;
    void polyBezier(std::span<const Point> points) override;
    void polyBezierTo(std::span<const Point> points) override;

    void beginPath() override;
    void endPath() override;
    void abortPath() override;
    void closeFigure() override;
    void fillPath() override;
    void strokePath() override;
    void strokeAndFillPath() override;
    void selectClipPath(ClipCombine combine) override;

    void fillRect(const Rect& rect) override;
    void frameRect(const Rect& rect) override;
    void drawFocusRect(const Rect& rect) override;
    void patBlt(const Rect& rect, Rop3 rop) override;
    void setPixel(Point p, Color color) override;

    void extTextOut(Point origin, std::string_view utf8,
                    const TextOutOptions& options = {}) override;

    void stretchBlt(const Rect& dest, const Image32& image, const Rect& source, Rop3 rop) override;
    void alphaBlend(const Rect& dest, const Image32& image, const Rect& source,
                    int opacity = 255) override;
    void brushCopy(const Rect& dest, const Image32& image, const Rect& source,
                   Color color) override;

protected:
    /// Paints on `device` with an own painter.
    QtSurface(QPaintDevice& device, int dpiX, int dpiY);
    /// Paints with the caller's active painter, which must outlive the surface.
    QtSurface(QPainter& painter, int dpiX, int dpiY);

    /// Starts a new figure on a move and realises a newly selected font.
    void stateChanged(StateChange what) override;

    using PaintFn = std::function<void(QPainter&)>;

    /// Runs `paint` (device coordinates, no antialiasing, the clip set) so that its pixels
    /// combine with the surface by `mode`. `bounds` holds every pixel it can touch.
    virtual void paintWithMode(TPenMode mode, const QRect& bounds, const PaintFn& paint) = 0;
    /// The colour a primitive paints for `color` under `mode`, or none to paint nothing.
    virtual std::optional<Color> sourceColor(TPenMode mode, Color color) const = 0;
    /// One-pixel outlines (device pixel-index vertices) with the pen's style.
    virtual void paintThinLines(QPainter& painter, const std::vector<QPolygon>& lines,
                                TPenStyle style, const QColor& color,
                                const std::optional<QColor>& gapColor) = 0;
    /// Draws `image` (already cut to the source part and mirrored) into `dest` (device).
    virtual void transferImage(const QRect& dest, const QImage& image, Rop3 rop) = 0;
    /// Combines the brush with the device rectangle.
    virtual void transferPattern(const QRect& dest, Rop3 rop) = 0;
    /// Draws `image` stretched over `dest` (device) with the painter as it is set up. A vector
    /// device draws only the part of the image that lands on the page, so that no reader of
    /// its output has to stretch an image over an area far beyond it.
    virtual void placeImage(const QRect& dest, const QImage& image);
    /// Draws `image` stretched over `dest` with `p`, of which only `visible` can show. With
    /// `cutToVisible` only the source pixels that land on `visible` are drawn, each run where
    /// it lands and cut to `visible`: exact at any stretch (Qt's own stretching loses
    /// precision when one source pixel covers thousands of device pixels).
    static void stretchImage(QPainter& p, const QRect& dest, const QImage& image,
                             const QRect& visible, bool cutToVisible);
    /// Whether `dest` is far larger than the surface (more than four times its area).
    bool farBeyondTheSurface(const QRect& dest) const;
    /// The part of `bounds` drawing can reach: inside the surface and the clip's bounds.
    QRect reachableBounds(const QRect& bounds) const;

    QRect deviceRect() const;
    const std::optional<QRegion>& clipRegion() const { return clip_; }
    /// The brush as Qt paints it under `mode`; hatch gaps take the background colour when
    /// `opaqueGaps` or the background mode is opaque. None for a clear brush.
    std::optional<QBrush> qtBrush(const Brush& brush, TPenMode mode, bool opaqueGaps) const;
    /// The brush's colour at device pixel (x, y), hatch gaps in the background colour.
    Color patternColorAt(int x, int y) const;
    /// Calls fn with each part of `bounds` that lies inside the clip and the device.
    void forEachVisiblePart(const QRect& bounds, const std::function<void(const QRect&)>& fn) const;

private:
    /// What save() pushes besides the drawing state.
    struct Saved {
        DrawingState drawing;
        std::optional<QRegion> clip;
        std::shared_ptr<const QtFont> realised;
    };

    void preparePainter();
    void applyClip();
    void realiseFont();
    const QtFont& realised() const { return *realised_; }
    QTransform world() const { return toQTransform(drawingState().world); }
    bool worldIsIdentity() const { return drawingState().world.isIdentity(); }

    /// Draws a shape given as its centre line (logical pixel-index coordinates), or adds it to
    /// the open path. `insideFrame`, when set, is the box a psInsideFrame pen stays in.
    void drawShape(const QPainterPath& centreLine, bool filled,
                   const std::optional<QRectF>& insideFrame = std::nullopt);
    void strokeAndFill(const QPainterPath& centreLine, bool stroked, bool filled,
                       const std::optional<QRectF>& insideFrame);
    /// Strokes lines (no inside), or adds them to the open path.
    void strokeLines(const QPainterPath& path, bool figureStaysOpen);
    void finishPath(bool stroked, bool filled);
    QPainterPath arcPath(const Rect& box, Point start, Point end, int kind) const;
    QRect toDevice(const Rect& rect) const;

    QPainter* painter_ = nullptr;
    std::unique_ptr<QPainter> ownPainter_;
    QPaintDevice* device_ = nullptr;
    int dpiX_;
    int dpiY_;
    std::optional<QRegion> clip_;
    /// The selected font (or the default one) as Qt draws it.
    std::shared_ptr<const QtFont> realised_;
    std::vector<Saved> saved_;
    bool pathOpen_ = false;
    bool figureOpen_ = false;
    QPainterPath path_;
    std::shared_ptr<const QtFont> foreignFont_;
    std::shared_ptr<const QtFont> defaultFont_;
};

} // namespace platform::gdi
