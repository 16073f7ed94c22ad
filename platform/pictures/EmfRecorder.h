// A drawing surface that records what is drawn on it as an enhanced metafile (EMF).
//
// It is the player's counterpart: drawing on a recorder and playing the file image it gives
// onto another surface draws the same as drawing on that surface directly. Logical units are
// the recorder's pixels (the default text mapping mode), so the file needs no mapping records.
//
// Drawing state is written lazily: a pen, brush, font or mode record is written only when a
// drawing record needs it and it differs from what the metafile's device context already has,
// and objects no level of the context refers to any more are deleted. Text is written with an
// advance for every character, measured in the recorder's resolution, so that other players
// put the glyphs where we measured them.
//
// What has no EMF record the player understands records nothing: drawFocusRect(),
// floodFill(), setPixel() and brushCopy(). Pixels cannot be read back.
#pragma once

#include "platform/gdi/DrawingState.h"
#include "platform/gdi/Surface.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

namespace gdi {
class RasterSurface;
}

class EmfRecorder final : public gdi::Surface {
public:
    /// A picture of `size` pixels at the given resolution; its frame is that size in
    /// physical units.
    explicit EmfRecorder(gdi::Size size, int dpiX = 96, int dpiY = 96);
    ~EmfRecorder() override;

    /// The complete file image of what was drawn so far: header, records, end of file.
    std::vector<std::uint8_t> metafile() const;

    // --- The device ---------------------------------------------------------------------------

    gdi::Size size() const override { return size_; }
    int dpiX() const override { return dpiX_; }
    int dpiY() const override { return dpiY_; }
    bool isRaster() const override { return false; }

    // --- State --------------------------------------------------------------------------------

    void resetClip() override;
    void setClipRects(std::span<const gdi::Rect> rects, gdi::ClipCombine combine) override;
    std::optional<std::vector<gdi::Rect>> clipRects() const override;
    gdi::Rect clipBox() const override;

    int save() override;
    void restore(int level = -1) override;

    // --- Fonts --------------------------------------------------------------------------------

    gdi::FontPtr createFont(const gdi::LogFont& logFont) override;
    gdi::TextMetrics textMetrics() const override;
    gdi::Size textExtent(std::string_view utf8) const override;
    std::vector<std::uint8_t> faceCharSets(std::string_view faceName) const override;

    // --- Lines and shapes ---------------------------------------------------------------------

    void lineTo(gdi::Point p) override;
    void rectangle(const gdi::Rect& box) override;
    void ellipse(const gdi::Rect& box) override;
    void roundRect(const gdi::Rect& box, int cornerWidth, int cornerHeight) override;
    void arc(const gdi::Rect& box, gdi::Point start, gdi::Point end) override;
    void chord(const gdi::Rect& box, gdi::Point start, gdi::Point end) override;
    void pie(const gdi::Rect& box, gdi::Point start, gdi::Point end) override;
    void polygon(std::span<const gdi::Point> points) override;
    void polyline(std::span<const gdi::Point> points) override;
    void polylineTo(std::span<const gdi::Point> points) override;
    void polyPolygon(std::span<const gdi::Point> points, std::span<const int> counts) override;
    void polyPolyline(std::span<const gdi::Point> points, std::span<const int> counts) override;
    void polyBezier(std::span<const gdi::Point> points) override;
    void polyBezierTo(std::span<const gdi::Point> points) override;

    // --- Paths --------------------------------------------------------------------------------

    void beginPath() override;
    void endPath() override;
    void abortPath() override;
    void closeFigure() override;
    void fillPath() override;
    void strokePath() override;
    void strokeAndFillPath() override;
    void selectClipPath(gdi::ClipCombine combine) override;

    // --- Areas --------------------------------------------------------------------------------

    void fillRect(const gdi::Rect& rect) override;
    void frameRect(const gdi::Rect& rect) override;
    void drawFocusRect(const gdi::Rect&) override {}
    void floodFill(gdi::Point, gdi::Color, gdi::FloodFillStyle) override {}
    void patBlt(const gdi::Rect& rect, gdi::Rop3 rop) override;
    gdi::Color getPixel(gdi::Point) const override { return gdi::kColorInvalid; }
    void setPixel(gdi::Point, gdi::Color) override {}

    // --- Text ---------------------------------------------------------------------------------

    void extTextOut(gdi::Point origin, std::string_view utf8,
                    const gdi::TextOutOptions& options = {}) override;

    // --- Images -------------------------------------------------------------------------------

    void stretchBlt(const gdi::Rect& dest, const gdi::Image32& image, const gdi::Rect& source,
                    gdi::Rop3 rop) override;
    void alphaBlend(const gdi::Rect& dest, const gdi::Image32& image, const gdi::Rect& source,
                    int opacity = 255) override;
    void brushCopy(const gdi::Rect&, const gdi::Image32&, const gdi::Rect&, gdi::Color) override {}

private:
    /// What the surface's callers see, as save() pushes it.
    struct State {
        gdi::DrawingState drawing;
        std::optional<std::vector<gdi::Rect>> clip;
    };
    /// What the metafile's device context has been given so far; starts as a player starts.
    struct Context {
        std::uint32_t penHandle = 0;
        gdi::Pen pen{gdi::psSolid, gdi::pmCopy, 0, gdi::clBlack};
        gdi::TPenMode rop2 = gdi::pmCopy;
        std::uint32_t brushHandle = 0;
        gdi::Brush brush;
        std::uint32_t fontHandle = 0;
        /// None until the first text: the player's own default font depends on its device.
        std::optional<gdi::LogFont> font;
        gdi::BkMode bkMode = gdi::BkMode::Opaque;
        gdi::Color bkColor = gdi::clWhite;
        gdi::Color textColor = gdi::clBlack;
        gdi::TextAlign textAlign;
        gdi::PolyFillMode fillMode = gdi::PolyFillMode::Alternate;
        gdi::ArcDirection arcDirection = gdi::ArcDirection::CounterClockwise;
        gdi::StretchMode stretchMode = gdi::StretchMode::ColorOnColor;
        gdi::Transform world;
    };

    enum Needs : unsigned { NeedPen = 1, NeedBrush = 2, NeedFont = 4 };

    /// Keeps colours to their RGB part and writes a move at once; everything else is written
    /// lazily.
    void stateChanged(StateChange what) override;

    /// Brings the metafile's device context up to the surface state a drawing record needs.
    void prepare(unsigned needs);
    void preparePen();
    void prepareBrush();
    void prepareFont();
    std::uint32_t newHandle();
    /// Deletes the object unless the context or a saved level still has it selected.
    void releaseHandle(std::uint32_t handle);

    /// The device-pixel box of a logical box under the world transform, grown by `margin`,
    /// added to the picture's bounds (or the open path's).
    gdi::Rect noteBounds(const gdi::Rect& logical, int margin);
    gdi::Rect notePoints(std::span<const gdi::Point> points);
    int penMargin() const;

    void boxRecord(std::uint32_t type, const gdi::Rect& box);
    void radialRecord(std::uint32_t type, const gdi::Rect& box, gdi::Point start, gdi::Point end);
    void polyRecord(std::uint32_t type, std::span<const gdi::Point> points, unsigned needs);
    void polyPolyRecord(std::uint32_t type, std::span<const gdi::Point> points,
                        std::span<const int> counts, unsigned needs);
    void pathDrawRecord(std::uint32_t type, unsigned needs);
    void paintRects(std::span<const gdi::Rect> deviceRects);
    void clipRecord(std::span<const gdi::Rect> rects, std::uint32_t mode, bool withRegion);
    /// Per-character advances of the text in the current font, one per code point.
    std::vector<int> measuredAdvances(const std::u32string& text) const;
    /// The measuring surface with the current font selected.
    gdi::Surface& measurer() const;

    gdi::Size size_;
    int dpiX_;
    int dpiY_;
    std::unique_ptr<gdi::RasterSurface> measure_;
    /// Device pixels; none without a clip.
    std::optional<std::vector<gdi::Rect>> clip_;
    Context dc_;
    std::vector<std::pair<State, Context>> saved_;
    std::vector<bool> handlesInUse_;
    std::uint32_t handleCount_ = 1;

    std::vector<std::uint8_t> records_;
    std::uint32_t recordCount_ = 0;
    std::optional<gdi::Rect> bounds_;
    bool inPath_ = false;
    std::optional<gdi::Rect> pathBounds_;
};

} // namespace platform
