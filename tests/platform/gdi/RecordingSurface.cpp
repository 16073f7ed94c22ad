/*
 * Stands in for a real drawing surface in tests by turning calls into lines of text instead of
 * pixels. State changes arrive through stateChanged(), which formats the new value out of
 * drawingState(), while drawing methods record their own arguments. Tests read the lines back with
 * take() or callsStartingWith(). Text measurement goes through two replaceable functions,
 * metricsFor and widthOf, so layout results do not depend on installed fonts. The clip, the
 * current position and a stack of saved states are also tracked, so that queries and restore()
 * give consistent answers.
 */
#include "tests/platform/gdi/RecordingSurface.h"

#include <array>
#include <cstdio>

namespace testing_support {

using namespace platform::gdi;

namespace {

// This table and the ones below are indexed by the numeric value of the style, mode or
// combination. Their order must follow those values, or recorded lines will carry the wrong name.
constexpr std::array<const char*, 7> kPenStyles{
    "psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"};
constexpr std::array<const char*, 16> kPenModes{
    "pmBlack",       "pmWhite",      "pmNop",         "pmNot",        "pmCopy",  "pmNotCopy",
    "pmMergePenNot", "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge",
    "pmMask",        "pmNotMask",    "pmXor",         "pmNotXor"};
constexpr std::array<const char*, 8> kBrushStyles{"bsSolid",    "bsClear",     "bsHorizontal",
                                                  "bsVertical", "bsFDiagonal", "bsBDiagonal",
                                                  "bsCross",    "bsDiagCross"};
constexpr std::array<const char*, 5> kCombines{"And", "Or", "Xor", "Diff", "Copy"};

// A value past the end of the table is written as a number instead of being read out of bounds: 7
// looked up in the five combinations gives "#7". A negative value cast to unsigned becomes huge
// and takes the same path.
template <std::size_t N>
std::string nameOf(const std::array<const char*, N>& names, unsigned value) {
    return value < N ? names[value] : "#" + std::to_string(value);
}

// The digit count is a minimum with zero padding, so 0x80 with 6 digits gives "0x000080" and a
// wider value is not cut. The longest result for a 32-bit value at the widths used here is 10
// characters, which fits the buffer with its terminator.
std::string hex(std::uint32_t value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%0*X", digits, value);
    return buffer;
}

// Points are separated by spaces because each one already contains a comma: "[1,2 3,4]". An empty
// list gives "[]".
std::string points(std::span<const Point> list) {
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) {
            out += ' ';
        }
        out += toString(list[i]);
    }
    return out + "]";
}

std::string ints(std::span<const int> list) {
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) {
            out += ',';
        }
        out += std::to_string(list[i]);
    }
    return out + "]";
}

// Only the size is recorded, so two images of equal size but different pixels give the same line.
std::string image(const Image32& img) {
    return "image(" + std::to_string(img.width) + "x" + std::to_string(img.height) + ")";
}

std::size_t codePoints(std::string_view utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8) {
        // UTF-8 continuation bytes have the form 10xxxxxx, and skipping them counts each character
        // once. "é" is the two bytes C3 A9 and counts as 1. The input is not validated.
        if ((c & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

// Reports the requested face as the actual one, so no font substitution ever shows up in a test.
class RecordedFont final : public Font {
public:
    explicit RecordedFont(const LogFont& lf)
        : Font(lf) {}
    std::string actualFamily() const override { return logFont().faceName; }
};

} // namespace

std::string toString(Color color) {
    return hex(color, 6);
}

// Written without brackets; callers add them where a rectangle follows other values.
std::string toString(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

std::string toString(Point p) {
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// The style flags appear only when set, which keeps ordinary fonts short: height -20 and weight
// 400 might read "Arial",-20,0,esc=0,w=400,cs=0,pitch=0. Expected strings in tests depend on this
// exact order.
std::string toString(const LogFont& f) {
    return "\"" + f.faceName + "\"," + std::to_string(f.height) + "," + std::to_string(f.width) +
           ",esc=" + std::to_string(f.escapement) + ",w=" + std::to_string(f.weight) +
           (f.italic ? ",italic" : "") + (f.underline ? ",underline" : "") +
           (f.strikeOut ? ",strikeout" : "") + ",cs=" + std::to_string(f.charSet) +
           ",pitch=" + std::to_string(int(f.pitch));
}

RecordingSurface::RecordingSurface(Size size, int dpiX, int dpiY)
    : size_(size)
    , dpiX_(dpiX)
    , dpiY_(dpiY) {
    metricsFor = [](const LogFont& lf) {
        TextMetrics m;
        // Positive and negative heights both give the em size by magnitude, and 0 falls back to
        // 16. Height -20 yields em 20, ascent 16, descent 4 and an average width of 10.
        const int em = lf.height < 0 ? -lf.height : (lf.height > 0 ? lf.height : 16);
        m.ascent = em * 4 / 5;
        // Taken as the remainder, so ascent and descent add up to the height even when the
        // division rounds down: em 16 gives 12 and 4.
        m.descent = em - m.ascent;
        m.height = em;
        // The lower bound of 1 keeps text from measuring as zero wide when the em is 1 and the
        // halving gives 0.
        m.aveCharWidth = lf.width > 0 ? lf.width : std::max(1, em / 2);
        m.maxCharWidth = m.aveCharWidth * 2;
        m.weight = lf.weight;
        m.italic = lf.italic;
        m.fixedPitch = lf.pitch == FontPitch::Fixed;
        return m;
    };
    // Looks up metricsFor at each call, so a test that replaces only metricsFor changes the widths
    // too. It holds a pointer to this surface and must not be used after the surface is gone.
    widthOf = [this](const LogFont& lf, std::string_view text) {
        return int(codePoints(text)) * metricsFor(lf).aveCharWidth;
    };
}

// Swapping empties the log, so each call returns just the lines recorded since the previous one.
std::vector<std::string> RecordingSurface::take() {
    std::vector<std::string> out;
    out.swap(calls_);
    return out;
}

// Leaves the log intact, unlike take(). Include the parenthesis to match a single call: "polyline"
// also finds "polylineTo(...)", but "polyline(" does not.
std::vector<std::string> RecordingSurface::callsStartingWith(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : calls_) {
        if (std::string_view(c).substr(0, prefix.size()) == prefix) {
            out.push_back(c);
        }
    }
    return out;
}

// The new value must already be in drawingState() when this runs, since the arguments are read
// from there and not passed in.
void RecordingSurface::stateChanged(StateChange what) {
    // The setter that made each change, in the order of StateChange.
    static constexpr std::array<const char*, 12> kSetters{
        "setPen",         "setBrush",     "setBkMode",         "setBkColor",
        "setTextColor",   "setTextAlign", "setPolyFillMode",   "setArcDirection",
        "setStretchMode", "moveTo",       "setWorldTransform", "selectFont"};
    record(nameOf(kSetters, unsigned(what)) + "(" + stateArguments(what) + ")");
}

// The switch has no default; a value outside the listed changes falls through to the empty string.
std::string RecordingSurface::stateArguments(StateChange what) const {
    const DrawingState& state = drawingState();
    switch (what) {
    case StateChange::Pen:
        return nameOf(kPenStyles, state.pen.style) + "," + nameOf(kPenModes, state.pen.mode) + "," +
               std::to_string(state.pen.width) + "," + toString(state.pen.color);
    case StateChange::Brush:
        // The pattern is appended only when there is one, so a plain brush ends with its colour.
        return nameOf(kBrushStyles, state.brush.style) + "," + toString(state.brush.color) +
               (state.brush.pattern ? "," + image(*state.brush.pattern) : "");
    case StateChange::BkMode:
        return state.bkMode == BkMode::Opaque ? "Opaque" : "Transparent";
    case StateChange::BkColor:
        return toString(state.bkColor);
    case StateChange::TextColor:
        return toString(state.textColor);
    case StateChange::TextAlign: {
        static constexpr std::array<const char*, 3> kH{"Left", "Center", "Right"};
        static constexpr std::array<const char*, 3> kV{"Top", "Baseline", "Bottom"};
        const TextAlign& align = state.textAlign;
        return nameOf(kH, unsigned(align.horizontal)) + "," + nameOf(kV, unsigned(align.vertical)) +
               (align.updateCurrentPosition ? ",UpdateCP" : "");
    }
    case StateChange::PolyFillMode:
        return state.fillMode == PolyFillMode::Winding ? "Winding" : "Alternate";
    case StateChange::ArcDirection:
        return state.arcDirection == ArcDirection::Clockwise ? "Clockwise" : "CounterClockwise";
    case StateChange::StretchMode:
        return state.stretchMode == StretchMode::Halftone ? "Halftone" : "ColorOnColor";
    case StateChange::Position:
        return toString(state.position);
    case StateChange::WorldTransform: {
        const Transform& t = state.world;
        char buffer[160];
        // %g drops trailing zeros, so the identity reads "1,0,0,1,0,0". It keeps six significant
        // digits, and smaller differences do not show in the log.
        std::snprintf(buffer, sizeof buffer, "%g,%g,%g,%g,%g,%g", t.m11, t.m12, t.m21, t.m22, t.dx,
                      t.dy);
        return buffer;
    }
    case StateChange::Font:
        // With no font selected the log says "default", while currentLogFont() supplies the
        // concrete font used for measuring.
        return state.font ? toString(state.font->logFont()) : "default";
    }
    return {};
}

void RecordingSurface::resetClip() {
    // No value means no clip at all, and clipBox() then reports the whole surface. An empty list
    // is different: it means nothing is visible.
    clip_.reset();
    record("resetClip()");
}

void RecordingSurface::setClipRects(std::span<const Rect> rects, ClipCombine combine) {
    std::string list;
    // The log shows the rectangles exactly as passed, before any normalizing.
    for (const Rect& r : rects) {
        list += "[" + toString(r) + "]";
    }
    record("setClipRects(" + list + "," + nameOf(kCombines, unsigned(combine)) + ")");
    // Kept exactly only for the plain cases; other combinations keep the bounding box of what
    // can be reached, which is all a test reads back.
    if (combine == ClipCombine::Copy) {
        clip_ = std::vector<Rect>(rects.begin(), rects.end());
    } else if (combine == ClipCombine::And && rects.size() == 1) {
        // The old box has to be read before clip_ is overwritten. A box of 0,0,100,100 combined
        // with 50,50,200,80 leaves 50,50,100,80.
        const Rect box = clipBox();
        const Rect r = rects[0].normalized();
        clip_ = std::vector<Rect>{{std::max(box.left, r.left), std::max(box.top, r.top),
                                   std::min(box.right, r.right), std::min(box.bottom, r.bottom)}};
    } else if (!clip_) {
        // Making the unset clip explicit as one full-size rectangle leaves the answer of clipBox()
        // unchanged.
        clip_ = std::vector<Rect>{{0, 0, size_.cx, size_.cy}};
    }
}

Rect RecordingSurface::clipBox() const {
    if (!clip_) {
        return {0, 0, size_.cx, size_.cy};
    }
    Rect box{};
    // The first non-empty rectangle replaces the zero box instead of being merged with it, which
    // would drag in the origin. 10,10,20,20 and 30,5,40,15 give 10,5,40,20, not 0,0,40,20. If all
    // are empty, the zero box is returned.
    bool first = true;
    for (const Rect& r : *clip_) {
        if (r.isEmpty()) {
            continue;
        }
        box = first ? r
                    : Rect{std::min(box.left, r.left), std::min(box.top, r.top),
                           std::max(box.right, r.right), std::max(box.bottom, r.bottom)};
        first = false;
    }
    return box;
}

// Stores the drawing state together with the clip, since restore() must bring both back. The
// result is the new stack depth, so the first save returns 1.
int RecordingSurface::save() {
    saved_.push_back({drawingState(), clip_});
    record("save()");
    return int(saved_.size());
}

// The call is logged with the level as given, even when there turns out to be nothing to restore.
void RecordingSurface::restore(int level) {
    record("restore(" + std::to_string(level) + ")");
    // The target is a 1-based position in the stack, with 0 meaning that nothing changes.
    const int target = restoreTarget(int(saved_.size()), level);
    if (target == 0) {
        return;
    }
    // The state is assigned as a whole, so the log gets the one restore line and no setter lines
    // for the values that come back.
    drawingState() = saved_[std::size_t(target - 1)].drawing;
    clip_ = saved_[std::size_t(target - 1)].clip;
    // Drops the restored entry and everything saved after it, and must come after the two copies
    // above. With three saves and target 2, the second entry is applied and one remains.
    saved_.resize(std::size_t(target - 1));
}

// Creating a font does not select it; measurements keep using the current font until the new one
// is selected.
FontPtr RecordingSurface::createFont(const LogFont& logFont) {
    record("createFont(" + toString(logFont) + ")");
    return std::make_shared<RecordedFont>(logFont);
}

LogFont RecordingSurface::currentLogFont() const {
    if (drawingState().font) {
        return drawingState().font->logFont();
    }
    LogFont lf;
    lf.faceName = "Arial";
    // Ten points converted to pixels, with 36 added as half of 72 to round to nearest. At 96 dpi
    // this is 996 / 72, giving -13; at 120 dpi it is 1236 / 72, giving -17.
    lf.height = -(10 * dpiY_ + 36) / 72;
    return lf;
}

TextMetrics RecordingSurface::textMetrics() const {
    return metricsFor(currentLogFont());
}

// The width counts characters and the height is that of one line, whatever the text contains; an
// empty string still has full height.
Size RecordingSurface::textExtent(std::string_view utf8) const {
    const LogFont lf = currentLogFont();
    return {widthOf(lf, utf8), metricsFor(lf).height};
}

// "Symbol" and "Wingdings" report 2 and any other name reports 0, compared case-sensitively. An
// empty name yields no sets.
std::vector<std::uint8_t> RecordingSurface::faceCharSets(std::string_view faceName) const {
    if (faceName.empty()) {
        return {};
    }
    return {std::uint8_t(faceName == "Symbol" || faceName == "Wingdings" ? 2 : 0)};
}

void RecordingSurface::lineTo(Point p) {
    // Assigned directly, not through moveTo(), so a line leaves a single entry in the log.
    drawingState().position = p;
    record("lineTo(" + toString(p) + ")");
}

void RecordingSurface::rectangle(const Rect& box) {
    record("rectangle(" + toString(box) + ")");
}
void RecordingSurface::ellipse(const Rect& box) {
    record("ellipse(" + toString(box) + ")");
}

void RecordingSurface::roundRect(const Rect& box, int cornerWidth, int cornerHeight) {
    record("roundRect(" + toString(box) + "," + std::to_string(cornerWidth) + "," +
           std::to_string(cornerHeight) + ")");
}

void RecordingSurface::arc(const Rect& box, Point start, Point end) {
    record("arc(" + toString(box) + "," + toString(start) + "," + toString(end) + ")");
}

void RecordingSurface::chord(const Rect& box, Point start, Point end) {
    record("chord(" + toString(box) + "," + toString(start) + "," + toString(end) + ")");
}

void RecordingSurface::pie(const Rect& box, Point start, Point end) {
    record("pie(" + toString(box) + "," + toString(start) + "," + toString(end) + ")");
}

void RecordingSurface::polygon(std::span<const Point> list) {
    record("polygon(" + points(list) + ")");
}

void RecordingSurface::polyline(std::span<const Point> list) {
    record("polyline(" + points(list) + ")");
}

void RecordingSurface::polylineTo(std::span<const Point> list) {
    // The current position moves to the last point, and back() needs a non-empty list. An empty
    // call is still logged but leaves the position alone.
    if (!list.empty()) {
        drawingState().position = list.back();
    }
    record("polylineTo(" + points(list) + ")");
}

// The points stay one flat list followed by the counts that divide it: two triangles show six
// points and then "[3,3]".
void RecordingSurface::polyPolygon(std::span<const Point> list, std::span<const int> counts) {
    record("polyPolygon(" + points(list) + "," + ints(counts) + ")");
}

void RecordingSurface::polyPolyline(std::span<const Point> list, std::span<const int> counts) {
    record("polyPolyline(" + points(list) + "," + ints(counts) + ")");
}

void RecordingSurface::polyBezier(std::span<const Point> list) {
    record("polyBezier(" + points(list) + ")");
}

void RecordingSurface::polyBezierTo(std::span<const Point> list) {
    // The last point is the end of the final curve; the control points before it do not affect the
    // current position.
    if (!list.empty()) {
        drawingState().position = list.back();
    }
    record("polyBezierTo(" + points(list) + ")");
}

void RecordingSurface::beginPath() {
    record("beginPath()");
}
void RecordingSurface::endPath() {
    record("endPath()");
}
void RecordingSurface::abortPath() {
    record("abortPath()");
}
void RecordingSurface::closeFigure() {
    record("closeFigure()");
}
void RecordingSurface::fillPath() {
    record("fillPath()");
}
void RecordingSurface::strokePath() {
    record("strokePath()");
}
void RecordingSurface::strokeAndFillPath() {
    record("strokeAndFillPath()");
}

// Only logged: the path's shape is not tracked, so clipBox() keeps its previous answer.
void RecordingSurface::selectClipPath(ClipCombine combine) {
    record("selectClipPath(" + nameOf(kCombines, unsigned(combine)) + ")");
}

void RecordingSurface::fillRect(const Rect& rect) {
    record("fillRect(" + toString(rect) + ")");
}
void RecordingSurface::frameRect(const Rect& rect) {
    record("frameRect(" + toString(rect) + ")");
}

void RecordingSurface::drawFocusRect(const Rect& rect) {
    record("drawFocusRect(" + toString(rect) + ")");
}

void RecordingSurface::floodFill(Point start, Color color, FloodFillStyle style) {
    record("floodFill(" + toString(start) + "," + toString(color) +
           (style == FloodFillStyle::Surface ? ",Surface)" : ",Border)"));
}

void RecordingSurface::patBlt(const Rect& rect, Rop3 rop) {
    // Eight digits give every raster operation the same width in the log, so 0x42 reads
    // "0x00000042".
    record("patBlt(" + toString(rect) + "," + hex(rop, 8) + ")");
}

// There are no pixels to read, so every point gives the invalid colour, and the query leaves no
// line in the log.
Color RecordingSurface::getPixel(Point) const {
    return kColorInvalid;
}

void RecordingSurface::setPixel(Point p, Color color) {
    record("setPixel(" + toString(p) + "," + toString(color) + ")");
}

void RecordingSurface::extTextOut(Point origin, std::string_view utf8,
                                  const TextOutOptions& options) {
    std::string line = "extTextOut(" + toString(origin) + ",\"" + std::string(utf8) + "\"";
    if (options.clipped) {
        line += ",clipped";
    }
    if (options.opaque) {
        line += ",opaque";
    }
    // The rectangle matters only for clipping or filling, so a plain call omits it and stays
    // short.
    if (options.clipped || options.opaque) {
        line += ",[" + toString(options.rect) + "]";
    }
    if (!options.advances.empty()) {
        line += "," + ints(options.advances);
    }
    record(line + ")");
    // The origin is logged as passed, even when the current position governs the text. Only x
    // moves, and no moveTo line appears: five characters at height -20 with the default functions
    // add 5 * 10 = 50.
    if (drawingState().textAlign.updateCurrentPosition) {
        drawingState().position.x += widthOf(currentLogFont(), utf8);
    }
}

// The source is bracketed and the destination is not, which keeps the two rectangles apart in the
// line. The blend and brush copies below use the same layout and differ in their last value.
void RecordingSurface::stretchBlt(const Rect& dest, const Image32& img, const Rect& source,
                                  Rop3 rop) {
    record("stretchBlt(" + toString(dest) + "," + image(img) + ",[" + toString(source) + "]," +
           hex(rop, 8) + ")");
}

void RecordingSurface::alphaBlend(const Rect& dest, const Image32& img, const Rect& source,
                                  int opacity) {
    record("alphaBlend(" + toString(dest) + "," + image(img) + ",[" + toString(source) + "]," +
           std::to_string(opacity) + ")");
}

void RecordingSurface::brushCopy(const Rect& dest, const Image32& img, const Rect& source,
                                 Color color) {
    record("brushCopy(" + toString(dest) + "," + image(img) + ",[" + toString(source) + "]," +
           toString(color) + ")");
}

} // namespace testing_support
