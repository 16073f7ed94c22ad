// A Surface that draws nothing and records every call with its exact arguments, one line of
// text per call, for tests of code that draws (the report canvas, the picture players).
//
// Lines read like calls: "rectangle(10,20,30,40)", "setPen(psSolid,pmCopy,1,0x0000FF)",
// "extTextOut(5,7,\"Total\")". Colours are 0xBBGGRR as the surface takes them. Queries are not
// recorded; they answer from the recorded state. Fonts get simple, predictable metrics that a
// test can replace.
#pragma once

#include "platform/gdi/DrawingState.h"
#include "platform/gdi/Surface.h"

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class RecordingSurface final : public platform::gdi::Surface {
public:
    using Color = platform::gdi::Color;
    using Point = platform::gdi::Point;
    using Rect = platform::gdi::Rect;

    explicit RecordingSurface(platform::gdi::Size size = {816, 1056}, int dpiX = 96, int dpiY = 96);

    const std::vector<std::string>& calls() const { return calls_; }
    /// The recorded calls, leaving the record empty.
    std::vector<std::string> take();
    void clear() { calls_.clear(); }
    /// Calls whose line starts with `prefix` (e.g. "createFont").
    std::vector<std::string> callsStartingWith(std::string_view prefix) const;

    /// Metrics of a font by its request; the default: ascent 80 % and descent 20 % of the
    /// character height (internal leading 0), average width half of it.
    std::function<platform::gdi::TextMetrics(const platform::gdi::LogFont&)> metricsFor;
    /// Width of a text; the default: code points × average width of the metrics.
    std::function<int(const platform::gdi::LogFont&, std::string_view)> widthOf;

    platform::gdi::Size size() const override { return size_; }
    int dpiX() const override { return dpiX_; }
    int dpiY() const override { return dpiY_; }
    bool isRaster() const override { return true; }

    void resetClip() override;
    void setClipRects(std::span<const Rect> rects, platform::gdi::ClipCombine combine) override;
    std::optional<std::vector<Rect>> clipRects() const override { return clip_; }
    Rect clipBox() const override;

    int save() override;
    void restore(int level = -1) override;

    platform::gdi::FontPtr createFont(const platform::gdi::LogFont& logFont) override;
    platform::gdi::TextMetrics textMetrics() const override;
    platform::gdi::Size textExtent(std::string_view utf8) const override;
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
    void selectClipPath(platform::gdi::ClipCombine combine) override;

    void fillRect(const Rect& rect) override;
    void frameRect(const Rect& rect) override;
    void drawFocusRect(const Rect& rect) override;
    void floodFill(Point start, Color color, platform::gdi::FloodFillStyle style) override;
    void patBlt(const Rect& rect, platform::gdi::Rop3 rop) override;
    Color getPixel(Point p) const override;
    void setPixel(Point p, Color color) override;

    void extTextOut(Point origin, std::string_view utf8,
                    const platform::gdi::TextOutOptions& options = {}) override;

    void stretchBlt(const Rect& dest, const platform::gdi::Image32& image, const Rect& source,
                    platform::gdi::Rop3 rop) override;
    void alphaBlend(const Rect& dest, const platform::gdi::Image32& image, const Rect& source,
                    int opacity = 255) override;
    void brushCopy(const Rect& dest, const platform::gdi::Image32& image, const Rect& source,
                   Color color) override;

private:
    struct State {
        platform::gdi::DrawingState drawing;
        std::optional<std::vector<Rect>> clip;
    };

    /// Records the setter that made the change.
    void stateChanged(StateChange what) override;
    /// The recorded arguments of that setter: the new state.
    std::string stateArguments(StateChange what) const;
    void record(std::string line) { calls_.push_back(std::move(line)); }
    platform::gdi::LogFont currentLogFont() const;

    platform::gdi::Size size_;
    int dpiX_;
    int dpiY_;
    std::optional<std::vector<Rect>> clip_;
    std::vector<State> saved_;
    std::vector<std::string> calls_;
};

/// Text forms used in the record, for building expected lines.
std::string toString(platform::gdi::Color color);
std::string toString(const platform::gdi::Rect& rect);
std::string toString(platform::gdi::Point point);
std::string toString(const platform::gdi::LogFont& font);

} // namespace testing_support
