// A drawing surface with the old platform's device-context model: drawing state (pen, brush,
// font, background, text alignment, clip, world transform, current position) plus primitives
// in device pixels with that platform's pixel rules.
//
// The report canvas and the picture players draw only through this interface, so that they can
// be tested against a recording surface and drawn for real on a bitmap, a printer or a PDF.
// A surface that wraps another derives from ForwardingSurface and overrides only what it
// changes.
//
// Conventions shared by every back end:
// - Coordinates are device pixels; with a world transform set they are logical units that the
//   transform maps to device pixels. Clip rectangles are always device pixels.
// - A Rect's right and bottom are exclusive. Rectangle() and Ellipse() draw their outline on
//   the pixels left .. right - 1 and top .. bottom - 1 with a one-pixel pen; a wider pen is
//   centred on that outline (width / 2 pixels outside it), except psInsideFrame, which keeps the
//   whole pen inside the box. Without a pen (psClear) the filled area is one pixel smaller in
//   width and height.
// - LineTo() does not draw its last pixel; Polyline() therefore leaves out the final point.
// - Arc(), Chord() and Pie() take the ellipse's bounding box and two radial points and run
//   from the radial through `start` to the radial through `end`, counter-clockwise as seen on
//   the screen (unless the arc direction is set to clockwise).
// - Text is UTF-8. Callers holding Windows-1252 bytes convert them with
//   platform::ansiToUtf8 (platform/core/TextCodec.h). Per-character advances count Unicode
//   code points.
// - save() pushes every piece of state listed below; restore() pops it.
// - Out-of-range enumeration values, empty point lists and empty rectangles draw nothing.
#pragma once

#include "platform/gdi/DrawingState.h"
#include "platform/gdi/GdiTypes.h"

#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::gdi {

/// Parameters of extTextOut() beyond the position and the text.
struct TextOutOptions {
    /// Clip the text to `rect`.
    bool clipped = false;
    /// Fill `rect` with the background colour before the text (whatever the background mode).
    bool opaque = false;
    /// Used by `clipped` and `opaque`.
    Rect rect;
    /// Optional advance of each code point in pixels (along the text line). Missing entries
    /// fall back to the font's own advances.
    std::span<const int> advances;
};

class Surface {
public:
    virtual ~Surface() = default;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // --- The device ---------------------------------------------------------------------------

    /// Size of the drawing area in device pixels.
    virtual Size size() const = 0;
    /// Pixels per inch.
    virtual int dpiX() const = 0;
    virtual int dpiY() const = 0;
    /// True when pixels can be read back (getPixel, floodFill, raster modes that read the
    /// destination are exact). False on vector devices (printer, PDF).
    virtual bool isRaster() const = 0;

    // --- State --------------------------------------------------------------------------------
    // Kept here once for every back end. A back end that has to react to a change (realise a
    // font, write a record) does so in stateChanged(); drawing calls that move the current
    // position change it through drawingState() without calling the hook.

    void setPen(const Pen& pen) { change(state_->pen, pen, StateChange::Pen); }
    Pen pen() const { return state_->pen; }
    void setBrush(const Brush& brush) { change(state_->brush, brush, StateChange::Brush); }
    Brush brush() const { return state_->brush; }

    /// Whether text, hatch brushes and styled pens paint their gaps with the background colour.
    void setBkMode(BkMode mode) { change(state_->bkMode, mode, StateChange::BkMode); }
    BkMode bkMode() const { return state_->bkMode; }
    void setBkColor(Color color) { change(state_->bkColor, color, StateChange::BkColor); }
    Color bkColor() const { return state_->bkColor; }
    void setTextColor(Color color) { change(state_->textColor, color, StateChange::TextColor); }
    Color textColor() const { return state_->textColor; }
    void setTextAlign(TextAlign align) { change(state_->textAlign, align, StateChange::TextAlign); }
    TextAlign textAlign() const { return state_->textAlign; }

    void setPolyFillMode(PolyFillMode mode) {
        change(state_->fillMode, mode, StateChange::PolyFillMode);
    }
    PolyFillMode polyFillMode() const { return state_->fillMode; }
    void setArcDirection(ArcDirection direction) {
        change(state_->arcDirection, direction, StateChange::ArcDirection);
    }
    ArcDirection arcDirection() const { return state_->arcDirection; }
    void setStretchMode(StretchMode mode) {
        change(state_->stretchMode, mode, StateChange::StretchMode);
    }
    StretchMode stretchMode() const { return state_->stretchMode; }

    void moveTo(Point p) { change(state_->position, p, StateChange::Position); }
    Point currentPosition() const { return state_->position; }

    void setWorldTransform(const Transform& transform) {
        change(state_->world, transform, StateChange::WorldTransform);
    }
    Transform worldTransform() const { return state_->world; }

    /// Selects a font for text output and measurement; nullptr selects the default font.
    void selectFont(FontPtr font) { change(state_->font, std::move(font), StateChange::Font); }
    FontPtr font() const { return state_->font; }

    /// Clip: none at the start. Rectangles are device pixels.
    virtual void resetClip() = 0;
    /// Combines the union of `rects` with the current clip (with no clip, the current clip is
    /// the whole surface).
    virtual void setClipRects(std::span<const Rect> rects, ClipCombine combine) = 0;
    void setClipRect(const Rect& rect) { setClipRects({&rect, 1}, ClipCombine::Copy); }
    void intersectClipRect(const Rect& rect) { setClipRects({&rect, 1}, ClipCombine::And); }
    void excludeClipRect(const Rect& rect) { setClipRects({&rect, 1}, ClipCombine::Diff); }
    /// The current clip as disjoint rectangles; std::nullopt when there is no clip.
    virtual std::optional<std::vector<Rect>> clipRects() const = 0;
    /// Bounding box of what drawing can reach (the surface without a clip).
    virtual Rect clipBox() const = 0;

    /// Pushes all state; returns the new depth (1 after the first save).
    virtual int save() = 0;
    /// Pops to depth `level` - 1 (negative: that many levels back from the top). Ignored when
    /// no such level exists.
    virtual void restore(int level = -1) = 0;

    // --- Fonts --------------------------------------------------------------------------------

    /// Realises a font through the platform's font matching ("Arial" finds its metric-
    /// compatible face). Returns nullptr when no font can be made; the caller then keeps its
    /// previous font.
    virtual FontPtr createFont(const LogFont& logFont) = 0;
    virtual TextMetrics textMetrics() const = 0;
    /// Width (along the text line) and height (the font's cell height) of the text in the
    /// selected font.
    virtual Size textExtent(std::string_view utf8) const = 0;
    /// Character-set codes of the face the font matching finds for the name (0 ANSI, 2 symbol,
    /// ...); empty for an empty name.
    virtual std::vector<std::uint8_t> faceCharSets(std::string_view faceName) const = 0;

    // --- Lines and shapes (pen outline, brush inside) -----------------------------------------

    virtual void lineTo(Point p) = 0;
    virtual void rectangle(const Rect& box) = 0;
    virtual void ellipse(const Rect& box) = 0;
    /// Corner ellipse of cornerWidth × cornerHeight pixels.
    virtual void roundRect(const Rect& box, int cornerWidth, int cornerHeight) = 0;
    virtual void arc(const Rect& box, Point start, Point end) = 0;
    virtual void chord(const Rect& box, Point start, Point end) = 0;
    virtual void pie(const Rect& box, Point start, Point end) = 0;
    /// Closed: the outline runs back to the first point; filled with the poly fill mode.
    virtual void polygon(std::span<const Point> points) = 0;
    virtual void polyline(std::span<const Point> points) = 0;
    /// Like polyline() but from the current position, which ends at the last point.
    virtual void polylineTo(std::span<const Point> points) = 0;
    /// Several closed polygons filled as one shape; counts[i] points each.
    virtual void polyPolygon(std::span<const Point> points, std::span<const int> counts) = 0;
    virtual void polyPolyline(std::span<const Point> points, std::span<const int> counts) = 0;
    /// Cubic Béziers: a start point, then three points (two controls, end) per curve.
    virtual void polyBezier(std::span<const Point> points) = 0;
    /// Béziers from the current position: three points per curve.
    virtual void polyBezierTo(std::span<const Point> points) = 0;

    // --- Paths --------------------------------------------------------------------------------
    // Between beginPath() and endPath() the line and shape calls above add figures to the path
    // instead of drawing. fill/stroke/strokeAndFill/selectClipPath use the closed path and
    // discard it.

    virtual void beginPath() = 0;
    virtual void endPath() = 0;
    virtual void abortPath() = 0;
    virtual void closeFigure() = 0;
    virtual void fillPath() = 0;
    virtual void strokePath() = 0;
    virtual void strokeAndFillPath() = 0;
    virtual void selectClipPath(ClipCombine combine) = 0;

    // --- Areas --------------------------------------------------------------------------------

    /// Fills the rectangle with the brush; no pen, raster mode ignored.
    virtual void fillRect(const Rect& rect) = 0;
    /// A frame one pixel wide inside the rectangle, painted with the brush.
    virtual void frameRect(const Rect& rect) = 0;
    /// The dotted focus frame; it inverts the pixels, so drawing it twice removes it.
    virtual void drawFocusRect(const Rect& rect) = 0;
    /// Fills with the brush from `start`: Surface style fills the connected pixels of `color`,
    /// Border style the connected pixels up to a border of `color`. Does nothing when the
    /// start pixel does not qualify or pixels cannot be read.
    virtual void floodFill(Point start, Color color, FloodFillStyle style) = 0;
    /// Combines the brush with the rectangle's pixels by a ternary raster operation.
    virtual void patBlt(const Rect& rect, Rop3 rop) = 0;
    virtual Color getPixel(Point p) const = 0;
    virtual void setPixel(Point p, Color color) = 0;

    // --- Text ---------------------------------------------------------------------------------

    /// Draws the text at `origin` in the selected font and text colour, placed by the text
    /// alignment, rotated by the font's escapement about the origin. With background mode
    /// opaque the text's cell is filled with the background colour first.
    virtual void extTextOut(Point origin, std::string_view utf8,
                            const TextOutOptions& options = {}) = 0;
    void textOut(Point origin, std::string_view utf8) { extTextOut(origin, utf8); }

    // --- Images -------------------------------------------------------------------------------

    /// Draws the part `source` of `image` stretched into `dest` (a negative width or height
    /// mirrors), combining by the ternary raster operation (SRCCOPY, SRCAND, SRCPAINT,
    /// SRCINVERT, ...; the brush is the pattern). Resampled by the stretch mode. Alpha is
    /// ignored.
    virtual void stretchBlt(const Rect& dest, const Image32& image, const Rect& source,
                            Rop3 rop) = 0;
    /// The image drawn over what is there by its alpha channel (icons, alpha bitmaps), times
    /// `opacity` (0 to 255).
    virtual void alphaBlend(const Rect& dest, const Image32& image, const Rect& source,
                            int opacity = 255) = 0;
    /// Copies `source` of the image into `dest`, painting its pixels of `color` with the
    /// brush instead.
    virtual void brushCopy(const Rect& dest, const Image32& image, const Rect& source,
                           Color color) = 0;

protected:
    /// Which part of the drawing state a setter changed.
    enum class StateChange {
        Pen,
        Brush,
        BkMode,
        BkColor,
        TextColor,
        TextAlign,
        PolyFillMode,
        ArcDirection,
        StretchMode,
        Position,
        WorldTransform,
        Font,
    };

    Surface() = default;

    /// Called after a setter has stored its value (the same value too); the new value is in
    /// drawingState(), where the back end may also bring it into the form it keeps.
    virtual void stateChanged(StateChange /*what*/) {}

    /// The drawing state, for the back end's drawing calls and for save() and restore(), which
    /// set it without calling the hook.
    DrawingState& drawingState() { return *state_; }
    const DrawingState& drawingState() const { return *state_; }

    /// The saved level restore(level) returns to with `depth` levels saved; 0 when none.
    static constexpr int restoreTarget(int depth, int level) {
        const int target = level < 0 ? depth + level + 1 : level;
        return target >= 1 && target <= depth ? target : 0;
    }

private:
    // A forwarding surface shares its inner surface's state and passes the hook on to it.
    friend class ForwardingSurface;

    template <typename Field, typename Value>
    void change(Field& field, Value&& value, StateChange what) {
        field = std::forward<Value>(value);
        stateChanged(what);
    }

    DrawingState ownState_;
    /// ownState_, or the state of the surface this one forwards to.
    DrawingState* state_ = &ownState_;
};

} // namespace platform::gdi
