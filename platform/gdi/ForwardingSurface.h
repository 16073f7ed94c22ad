// A surface that passes every call on to an inner surface, for surfaces that change a few calls
// of another one (note where texts land, drop shapes) and keep the rest as it is.
//
// It shares the inner surface's drawing state instead of keeping a copy: whatever the inner
// surface does to the state (a line that moves the current position, a restore) the wrapper
// reads at once, and a setter called on the wrapper reaches the inner surface's stateChanged()
// as if it had been called there. A wrapper that overrides stateChanged() calls this class's
// version to keep that.
#pragma once

#include "platform/gdi/Surface.h"

namespace platform::gdi {

class ForwardingSurface : public Surface {
public:
    /// Forwards to `inner`, which must outlive this surface.
    explicit ForwardingSurface(Surface& inner);

    Size size() const override { return inner_.size(); }
    int dpiX() const override { return inner_.dpiX(); }
    int dpiY() const override { return inner_.dpiY(); }
    bool isRaster() const override { return inner_.isRaster(); }

    void resetClip() override { inner_.resetClip(); }
    void setClipRects(std::span<const Rect> rects, ClipCombine combine) override {
        inner_.setClipRects(rects, combine);
    }
    std::optional<std::vector<Rect>> clipRects() const override { return inner_.clipRects(); }
    Rect clipBox() const override { return inner_.clipBox(); }
    int save() override { return inner_.save(); }
    void restore(int level = -1) override { inner_.restore(level); }

    FontPtr createFont(const LogFont& logFont) override { return inner_.createFont(logFont); }
    TextMetrics textMetrics() const override { return inner_.textMetrics(); }
    Size textExtent(std::string_view utf8) const override { return inner_.textExtent(utf8); }
    std::vector<std::uint8_t> faceCharSets(std::string_view faceName) const override {
        return inner_.faceCharSets(faceName);
    }

    void lineTo(Point p) override { inner_.lineTo(p); }
    void rectangle(const Rect& box) override { inner_.rectangle(box); }
    void ellipse(const Rect& box) override { inner_.ellipse(box); }
    void roundRect(const Rect& box, int cornerWidth, int cornerHeight) override {
        inner_.roundRect(box, cornerWidth, cornerHeight);
    }
    void arc(const Rect& box, Point start, Point end) override { inner_.arc(box, start, end); }
    void chord(const Rect& box, Point start, Point end) override { inner_.chord(box, start, end); }
    void pie(const Rect& box, Point start, Point end) override { inner_.pie(box, start, end); }
    void polygon(std::span<const Point> points) override { inner_.polygon(points); }
    void polyline(std::span<const Point> points) override { inner_.polyline(points); }
    void polylineTo(std::span<const Point> points) override { inner_.polylineTo(points); }
    void polyPolygon(std::span<const Point> points, std::span<const int> counts) override {
        inner_.polyPolygon(points, counts);
    }
    void polyPolyline(std::span<const Point> points, std::span<const int> counts) override {
        inner_.polyPolyline(points, counts);
    }
    void polyBezier(std::span<const Point> points) override { inner_.polyBezier(points); }
    void polyBezierTo(std::span<const Point> points) override { inner_.polyBezierTo(points); }

    void beginPath() override { inner_.beginPath(); }
    void endPath() override { inner_.endPath(); }
    void abortPath() override { inner_.abortPath(); }
    void closeFigure() override { inner_.closeFigure(); }
    void fillPath() override { inner_.fillPath(); }
    void strokePath() override { inner_.strokePath(); }
    void strokeAndFillPath() override { inner_.strokeAndFillPath(); }
    void selectClipPath(ClipCombine combine) override { inner_.selectClipPath(combine); }

    void fillRect(const Rect& rect) override { inner_.fillRect(rect); }
    void frameRect(const Rect& rect) override { inner_.frameRect(rect); }
    void drawFocusRect(const Rect& rect) override { inner_.drawFocusRect(rect); }
    void floodFill(Point start, Color color, FloodFillStyle style) override {
        inner_.floodFill(start, color, style);
    }
    void patBlt(const Rect& rect, Rop3 rop) override { inner_.patBlt(rect, rop); }
    Color getPixel(Point p) const override { return inner_.getPixel(p); }
    void setPixel(Point p, Color color) override { inner_.setPixel(p, color); }

    void extTextOut(Point origin, std::string_view utf8,
                    const TextOutOptions& options = {}) override {
        inner_.extTextOut(origin, utf8, options);
    }

    void stretchBlt(const Rect& dest, const Image32& image, const Rect& source, Rop3 rop) override {
        inner_.stretchBlt(dest, image, source, rop);
    }
    void alphaBlend(const Rect& dest, const Image32& image, const Rect& source,
                    int opacity = 255) override {
        inner_.alphaBlend(dest, image, source, opacity);
    }
    void brushCopy(const Rect& dest, const Image32& image, const Rect& source,
                   Color color) override {
        inner_.brushCopy(dest, image, source, color);
    }

protected:
    Surface& inner() { return inner_; }
    const Surface& inner() const { return inner_; }

    void stateChanged(StateChange what) override { inner_.stateChanged(what); }

private:
    Surface& inner_;
};

} // namespace platform::gdi
