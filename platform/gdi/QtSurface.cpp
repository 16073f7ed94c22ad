/*
 * Draws shapes, text and pictures through a QPainter, mapping coordinates itself so that the
 * painter normally stays at the identity transform. Shape calls build a QPainterPath in logical
 * units; while a path is open it is collected, otherwise strokeAndFill maps it to device pixels
 * and paints it in the pen's mode. Fills, frames and pictures go through toDevice to a device
 * rectangle instead. The clip is an optional device region, sent to the painter after each change,
 * and save and restore keep drawing state, clip and realised font together.
 */
#include "platform/gdi/QtSurface.h"

#include "platform/core/Errors.h"
#include "platform/gdi/Hatch.h"
#include "platform/gdi/SharedImages.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::gdi {

QColor toQColor(Color color) {
    return QColor(redOf(color), greenOf(color), blueOf(color));
}

// The members go over in the same order; Qt then computes x' = m11·x + m21·y + dx and y' = m12·x +
// m22·y + dy.
QTransform toQTransform(const Transform& t) {
    return QTransform(t.m11, t.m12, t.m21, t.m22, t.dx, t.dy);
}

namespace {

// Grows a shape's bounds by a margin without overflowing: a damaged picture can place a shape
// at the very ends of the integer range, and only the part that meets a device ever matters.
QRect widenedBounds(const QRect& bounds, int margin) {
    // The sums are made in 64 bits and then cut to ±2^30: a left edge of -2147483648 less a margin
    // of 2 becomes -1073741824 instead of wrapping round.
    static constexpr qint64 kReach = qint64{1} << 30;
    const auto clamp = [](qint64 v) {
        return static_cast<int>(std::clamp(v, -kReach, kReach));
    };
    return QRect(
        QPoint(clamp(qint64{bounds.left()} - margin), clamp(qint64{bounds.top()} - margin)),
        QPoint(clamp(qint64{bounds.right()} + margin), clamp(qint64{bounds.bottom()} + margin)));
}

// Rounds every point to the nearest pixel and drops a point that lands on the one before it: (0.2,
// 0), (0.4, 0), (1.6, 0) become (0, 0), (2, 0). A figure smaller than a pixel can shrink to a
// single point, which is kept.
QPolygon roundedPolygon(const QPolygonF& polygon) {
    QPolygon out;
    out.reserve(polygon.size());
    for (const QPointF& p : polygon) {
        const QPoint q(int(std::lround(p.x())), int(std::lround(p.y())));
        if (out.isEmpty() || out.back() != q) {
            out.append(q);
        }
    }
    return out;
}

/// A view of the image's pixels as Qt sees them, without copying.
QImage viewOf(const Image32& image, QImage::Format format) {
    // The result borrows the pixels, so it is valid only while the image lives; both callers take
    // a copy from it at once. The rows are taken to follow each other without padding, four bytes
    // a pixel.
    return QImage(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                  image.width * 4, format);
}

/// The source part of the image (clipped to it), mirrored when source and destination
/// disagree in direction. Empty when nothing is left.
QImage sourcePart(const Image32& image, const Rect& dest, const Rect& source,
                  QImage::Format format) {
    // The size is checked before a view is made, because Qt trusts the dimensions it is given: a
    // 10 × 10 image holding 99 pixels is refused rather than read past its end.
    if (image.isNull() || image.pixels.size() < std::size_t(image.width) * image.height) {
        return {};
    }
    const Rect s = source.normalized();
    const QRect wanted =
        QRect(s.left, s.top, s.width(), s.height()) & QRect(0, 0, image.width, image.height);
    if (wanted.isEmpty()) {
        return {};
    }
    QImage part = viewOf(image, format).copy(wanted);
    // Direction has to be taken from the rectangles as given, since normalising drops it. A
    // destination of width -20 and a source of width 10 mirror the part; when both widths are
    // negative the two turns cancel out.
    const bool mirrorX = (dest.width() < 0) != (source.width() < 0);
    const bool mirrorY = (dest.height() < 0) != (source.height() < 0);
    if (mirrorX || mirrorY) {
        part = part.mirrored(mirrorX, mirrorY);
    }
    return part;
}

/// Parametric angle in degrees (Qt's arc convention) of the point where the ray from the
/// box's centre through `p` meets the ellipse.
double radialAngle(const QRectF& box, Point p) {
    const double rx = box.width() / 2;
    const double ry = box.height() / 2;
    const double dx = p.x - box.center().x();
    const double dy = p.y - box.center().y();
    // The centre itself gives no direction, so angle 0 is used.
    if (dx == 0 && dy == 0) {
        return 0;
    }
    // Offsets are scaled by the other axis' radius to undo the ellipse's flattening, and dy is
    // negated because y grows downwards while Qt's angles run counter-clockwise. With radii 100
    // and 50, the offset (100, -50) gives atan2(5000, 5000), which is 45 degrees.
    return std::atan2(-dy * rx, dx * ry) * 180.0 / std::numbers::pi;
}

constexpr int kArc = 0;
constexpr int kChord = 1;
constexpr int kPie = 2;

} // namespace

// Starts a painter of its own on the device, so the device must outlive the surface and have no
// other painter active on it.
QtSurface::QtSurface(QPaintDevice& device, int dpiX, int dpiY)
    : ownPainter_(std::make_unique<QPainter>(&device))
    , device_(&device)
    , dpiX_(dpiX)
    , dpiY_(dpiY) {
    painter_ = ownPainter_.get();
    preparePainter();
}

// Borrows a running painter. The surface doesn't end it, and the hints, transform and clipping
// that preparePainter changes are not put back afterwards.
QtSurface::QtSurface(QPainter& painter, int dpiX, int dpiY)
    : painter_(&painter)
    , device_(painter.device())
    , dpiX_(dpiX)
    , dpiY_(dpiY) {
    preparePainter();
}

QtSurface::~QtSurface() {
    if (ownPainter_ && ownPainter_->isActive()) {
        ownPainter_->end();
    }
}

// Brings the painter to the state the drawing methods count on: no transform, since they hand over
// device coordinates, no smoothing of shapes, and no clip, to agree with an unset clip_. The
// default font is made here as well, so that text can be measured and drawn before a font is
// selected.
void QtSurface::preparePainter() {
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
    painter_->resetTransform();
    painter_->setClipping(false);
    defaultFont_ = std::make_shared<QtFont>(defaultLogFont(dpiY_));
    realised_ = defaultFont_;
}

Size QtSurface::size() const {
    // Without a device the size is zero; deviceRect() is then empty and whatever is cut to it
    // disappears.
    return device_ ? Size{device_->width(), device_->height()} : Size{};
}

QRect QtSurface::deviceRect() const {
    const Size s = size();
    return QRect(0, 0, s.cx, s.cy);
}

// Gives the device rectangle that encloses a logical one. Under a rotation this is the bounding
// box, not the turned rectangle, and fractions widen outwards: 0.3 to 2.1 becomes 0 to 3.
// Mirroring is lost here too, which is why sourcePart looks at the logical rectangles.
QRect QtSurface::toDevice(const Rect& rect) const {
    const Rect r = rect.normalized();
    const QRect q(r.left, r.top, r.width(), r.height());
    if (worldIsIdentity()) {
        return q;
    }
    return world().mapRect(QRectF(q)).toAlignedRect();
}

// --- State -----------------------------------------------------------------------------------

void QtSurface::stateChanged(StateChange what) {
    if (what == StateChange::Position) {
        // A move starts a new figure of the open path.
        figureOpen_ = false;
    } else if (what == StateChange::Font) {
        realiseFont();
    }
}

// Sends clip_ to the painter; each method that changes clip_ has to end with this call, or the
// painter goes on with the former clip. The region is in device pixels, which holds because the
// painter's own transform is the identity at these points.
void QtSurface::applyClip() {
    if (!clip_) {
        painter_->setClipping(false);
        return;
    }
    // Qt takes an empty region for no clip at all; a region off the device lets nothing through.
    const QRegion region = clip_->isEmpty() ? QRegion(-2, -2, 1, 1) : *clip_;
    // Once clipping was switched off, Qt's raster engine may reuse its clip data still marked
    // off for the new region; switching clipping on first marks it on again. (Switching it on
    // after setting the region does nothing: the painter then counts it as on already.)
    painter_->setClipping(true);
    painter_->setClipRegion(region);
}

void QtSurface::resetClip() {
    clip_.reset();
    applyClip();
}

// Combines the union of the rectangles with the present clip. They are taken as device pixels and
// are not mapped through the world transform; selectClipPath maps its path before it comes here.
void QtSurface::setClipRects(std::span<const Rect> rects, ClipCombine combine) {
    QRegion given;
    for (const Rect& rect : rects) {
        const Rect r = rect.normalized();
        if (!r.isEmpty()) {
            given += QRect(r.left, r.top, r.width(), r.height());
        }
    }
    // No clip counts as the whole surface. On an unclipped 100 × 100 surface, Diff with the left
    // half therefore leaves the right half.
    const QRegion current = clip_ ? *clip_ : QRegion(deviceRect());
    switch (combine) {
    case ClipCombine::And:
        clip_ = current & given;
        break;
    case ClipCombine::Or:
        clip_ = current | given;
        break;
    case ClipCombine::Xor:
        clip_ = current ^ given;
        break;
    case ClipCombine::Diff:
        clip_ = current - given;
        break;
    case ClipCombine::Copy:
        // With no usable rectangle this leaves an empty region, which hides everything, and not
        // the unclipped state; resetClip() is what lifts the clip.
        clip_ = given;
        break;
    }
    applyClip();
}

// An absent result means that no clip is set, an empty list that a clip is set which lets nothing
// through. Callers must keep the two apart.
std::optional<std::vector<Rect>> QtSurface::clipRects() const {
    if (!clip_) {
        return std::nullopt;
    }
    std::vector<Rect> out;
    for (const QRect& r : *clip_) {
        // QRect's right and bottom name the last pixel inside, while Rect's are one past it: a
        // QRect from 0 of width 10 has right() 9 and becomes 0 to 10.
        out.push_back({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    }
    return out;
}

Rect QtSurface::clipBox() const {
    const QRect r = clip_ ? clip_->boundingRect() : deviceRect();
    if (r.isEmpty()) {
        return {};
    }
    return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

// Returns the new depth, so the first save gives 1. The realised font is stored beside the drawing
// state to spare making it again on restore.
int QtSurface::save() {
    saved_.push_back({drawingState(), clip_, realised_});
    return int(saved_.size());
}

// Goes back to the entry that restoreTarget picks, where 0 means that there is nothing to restore.
// That entry and the later ones are dropped: with three saved and a target of 2, the second is put
// back and one remains.
void QtSurface::restore(int level) {
    const int target = restoreTarget(int(saved_.size()), level);
    if (target == 0) {
        return;
    }
    const Saved& back = saved_[std::size_t(target - 1)];
    // The copies must be made before the resize below, which destroys the entry that `back` refers
    // to.
    drawingState() = back.drawing;
    clip_ = back.clip;
    realised_ = back.realised;
    saved_.resize(std::size_t(target - 1));
    applyClip();
}

// For a clip of several rectangles this is their bounding box, so it can take in pixels the clip
// shuts out; the painter's clip still has to do the exact cutting.
QRect QtSurface::reachableBounds(const QRect& bounds) const {
    const QRect b = bounds & deviceRect();
    return clip_ ? b & clip_->boundingRect() : b;
}

void QtSurface::forEachVisiblePart(const QRect& bounds,
                                   const std::function<void(const QRect&)>& fn) const {
    // The rectangles of a QRegion don't overlap, so fn meets each visible pixel once. Work that
    // reads a pixel and writes it back, such as inverting, depends on that: a second visit would
    // undo the first.
    const QRect limited = bounds & deviceRect();
    if (limited.isEmpty()) {
        return;
    }
    if (!clip_) {
        fn(limited);
        return;
    }
    for (const QRect& r : *clip_) {
        const QRect part = r & limited;
        if (!part.isEmpty()) {
            fn(part);
        }
    }
}

// --- Fonts -----------------------------------------------------------------------------------

FontPtr QtSurface::createFont(const LogFont& logFont) {
    return std::make_shared<QtFont>(logFont);
}

void QtSurface::realiseFont() {
    const FontPtr& font = drawingState().font;
    if (!font) {
        // Callers put "no font" back after every text; the default is made once.
        realised_ = defaultFont_;
    } else if (auto own = std::dynamic_pointer_cast<const QtFont>(font)) {
        realised_ = own;
    } else {
        // A font another kind of surface made: realise the same request here, once.
        if (!foreignFont_ || !(foreignFont_->logFont() == font->logFont())) {
            // One such font is remembered, so text that alternates between two foreign requests
            // makes a font at every switch.
            foreignFont_ = std::make_shared<QtFont>(font->logFont());
        }
        realised_ = foreignFont_;
    }
}

// Measures along the text's own line, whatever angle the font has. The height is that of the
// font's cell and doesn't depend on the text, so an empty string still has a height.
Size QtSurface::textExtent(std::string_view utf8) const {
    const QtFont& f = realised();
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    return {f.advance(text), f.metrics().height};
}

std::vector<std::uint8_t> QtSurface::faceCharSets(std::string_view faceName) const {
    if (faceName.empty()) {
        return {};
    }
    // Registered first, so that the matching below can find the family's own face. The answer
    // describes the face that was matched: for an unknown name it is that of the substitute.
    registerPlatformFamily(faceName);
    const QString family =
        QFontInfo(QFont(QString::fromUtf8(faceName.data(), qsizetype(faceName.size())))).family();
    const auto systems = QFontDatabase::writingSystems(family);
    const bool symbolOnly =
        systems.contains(QFontDatabase::Symbol) && !systems.contains(QFontDatabase::Latin);
    return {std::uint8_t(symbolOnly ? 2 : 0)};
}

// --- Brushes ---------------------------------------------------------------------------------

std::optional<QBrush> QtSurface::qtBrush(const Brush& brush, TPenMode mode, bool opaqueGaps) const {
    // A usable pattern comes before style and colour, and the pen mode doesn't alter it. An absent
    // result tells the caller to paint nothing.
    if (brush.pattern && !brush.pattern->isNull()) {
        const Image32& p = *brush.pattern;
        if (p.pixels.size() < std::size_t(p.width) * p.height) {
            return std::nullopt;
        }
        // The copy gives the brush pixels of its own, so it can outlive the caller's image.
        return QBrush(viewOf(p, QImage::Format_RGB32).copy());
    }
    if (brush.style == bsClear) {
        return std::nullopt;
    }
    const std::optional<Color> fore = sourceColor(mode, brush.color);
    if (brush.style == bsSolid || !isHatched(brush.style)) {
        if (!fore) {
            return std::nullopt;
        }
        return QBrush(toQColor(*fore));
    }
    // Between the hatch lines the background colour is used if the background mode is opaque or
    // the caller insists, as brushCopy does; otherwise the gaps stay transparent.
    std::optional<Color> back;
    if (opaqueGaps || drawingState().bkMode == BkMode::Opaque) {
        back = sourceColor(mode, drawingState().bkColor);
    }
    if (!fore && !back) {
        return std::nullopt;
    }
    // The tile repeats every 8 pixels from the origin of the painter's coordinates. With the
    // identity transform that is the device origin, so hatches of neighbouring shapes meet without
    // a seam. A pixel without a colour is stored as 0, fully transparent.
    QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const std::optional<Color>& c = hatchCovers(brush.style, x, y) ? fore : back;
            tile.setPixel(x, y, c ? argbFromColor(*c) : 0u);
        }
    }
    return QBrush(tile);
}

// Answers for a single device pixel with the same precedence as qtBrush, pattern before hatch
// before plain colour, but has to return a colour in every case: black for a clear brush or a
// pattern with too few pixels, and the background colour in hatch gaps whatever the background
// mode.
Color QtSurface::patternColorAt(int x, int y) const {
    const Brush& brush = drawingState().brush;
    if (brush.pattern && !brush.pattern->isNull()) {
        const Image32& p = *brush.pattern;
        if (p.pixels.size() < std::size_t(p.width) * p.height) {
            return clBlack;
        }
        // The remainder in C++ takes the sign of x, so the width is added to bring it into range:
        // with a width of 8, x = -3 gives -3, then 5. Coordinates left of or above the origin thus
        // continue the pattern evenly.
        const int px = ((x % p.width) + p.width) % p.width;
        const int py = ((y % p.height) + p.height) % p.height;
        return colorFromArgb(p.pixel(px, py));
    }
    if (isHatched(brush.style)) {
        return hatchCovers(brush.style, x, y) ? brush.color : drawingState().bkColor;
    }
    if (brush.style == bsClear) {
        return clBlack;
    }
    return brush.color;
}

// --- Shapes ----------------------------------------------------------------------------------

void QtSurface::drawShape(const QPainterPath& centreLine, bool filled,
                          const std::optional<QRectF>& insideFrame) {
    // While a path is open the outline is only collected: `filled` and `insideFrame` are dropped,
    // and the pen and brush in force when the path is finished decide how it looks. A line that
    // follows starts a figure of its own at the current position.
    if (pathOpen_) {
        path_.addPath(centreLine);
        figureOpen_ = false;
        return;
    }
    strokeAndFill(centreLine, true, filled, insideFrame);
}

void QtSurface::strokeAndFill(const QPainterPath& centreLine, bool stroked, bool filled,
                              const std::optional<QRectF>& insideFrame) {
    const DrawingState& state = drawingState();
    const Pen& pen = state.pen;
    const TPenMode mode = pen.mode;
    // Later modes are not handled, and pmNop leaves the surface as it is, so both stop before any
    // geometry is built.
    if (mode > pmNotXor || mode == pmNop) {
        return;
    }
    const QTransform toDev = world();

    QPainterPath fillArea;
    std::optional<QBrush> brush;
    if (filled) {
        // The brush is settled before the path is mapped, so a clear one costs no mapping. The
        // fill rule is set on the copy because a collected path carries no rule of its own from
        // the drawing state.
        brush = qtBrush(state.brush, mode, false);
        if (brush) {
            QPainterPath area = centreLine;
            area.setFillRule(state.fillMode == PolyFillMode::Winding ? Qt::WindingFill
                                                                     : Qt::OddEvenFill);
            fillArea = toDev.map(area);
        }
    }

    // Styles past psInsideFrame are treated as no pen. sourceColor can give no colour for a mode
    // as well; penColor then stays empty and neither thin lines nor a wide outline are made.
    const bool penVisible = stroked && pen.style != psClear && pen.style <= psInsideFrame;
    const std::optional<Color> penColor = penVisible ? sourceColor(mode, pen.color) : std::nullopt;
    // The root of the determinant is the mean stretch of the mapping: 4 across and 1 down count as
    // 2. A pen of width 3 at scale 0.5 comes out 1.5 pixels wide and is drawn thin, while a width
    // of 0 or 1 stays thin at any scale.
    const double scale = std::sqrt(std::abs(toDev.determinant()));
    const bool thin = pen.width <= 1 || pen.width * scale <= 1.5;
    std::vector<QPolygon> thinLines;
    QPainterPath wideArea;
    if (penColor) {
        if (thin) {
            // Thin lines are mapped and rounded to device pixels here, so their width doesn't grow
            // with the world transform.
            for (const QPolygonF& poly : centreLine.toSubpathPolygons(toDev)) {
                thinLines.push_back(roundedPolygon(poly));
            }
        } else {
            QPainterPathStroker stroker;
            stroker.setWidth(pen.width);
            stroker.setCapStyle(Qt::RoundCap);
            stroker.setJoinStyle(Qt::RoundJoin);
            QPainterPath line;
            if (insideFrame && pen.style == psInsideFrame) {
                // Keep the whole pen inside the box: its centre runs half a width in.
                const double half = pen.width / 2.0;
                // A box 100 wide with a pen of 10 leaves 90 for the pen's centre, from 5 to 95.
                // The centre line, 99 wide as rectangle() builds it, is moved to the origin,
                // scaled by 90 / 99 and moved to the inner box; the three steps only fit in that
                // order.
                const QRectF inner = insideFrame->adjusted(half, half, -half, -half);
                const QRectF from = centreLine.boundingRect();
                if (from.width() > 0 && from.height() > 0 && inner.width() >= 0 &&
                    inner.height() >= 0) {
                    QTransform fit = QTransform::fromTranslate(-from.left(), -from.top());
                    fit *= QTransform::fromScale(inner.width() / from.width(),
                                                 inner.height() / from.height());
                    fit *= QTransform::fromTranslate(inner.left(), inner.top());
                    line = fit.map(centreLine);
                } else {
                    // When the pen is wider than the box, or the outline is flat, there is no
                    // usable scale factor: it would be negative or a division by zero. The outline
                    // then keeps its size and is centred in the box.
                    line = centreLine.translated(inner.center() - from.center());
                }
            } else {
                // An odd width centres on the pixel centres, an even one on pixel edges, so
                // that the pen lies width / 2 pixels outside the centre line.
                const double offset = pen.width % 2 ? 0.5 : 0.0;
                line = centreLine.translated(offset, offset);
            }
            // The outline of the stroke is made in logical units and mapped afterwards, so a world
            // that stretches one axis stretches the pen with it. Winding fill keeps places where
            // the stroke crosses itself solid; odd-even would punch holes there.
            wideArea = toDev.map(stroker.createStroke(line));
            wideArea.setFillRule(Qt::WindingFill);
        }
    }
    if (fillArea.isEmpty() && thinLines.empty() && wideArea.isEmpty()) {
        return;
    }

    // The bounds gather whatever the callback below can touch, fill, wide stroke and thin lines
    // alike; a new kind of output has to be added here as well.
    QRect bounds =
        fillArea.boundingRect().toAlignedRect() | wideArea.boundingRect().toAlignedRect();
    for (const QPolygon& poly : thinLines) {
        bounds |= poly.boundingRect();
    }
    bounds = widenedBounds(bounds, 2);

    std::optional<QColor> gap;
    // Under an opaque background the gaps of dashed and dotted thin lines are painted in the
    // background colour; under a transparent one `gap` stays empty.
    if (state.bkMode == BkMode::Opaque && pen.style >= psDash && pen.style <= psDashDotDot) {
        if (auto c = sourceColor(mode, state.bkColor)) {
            gap = toQColor(*c);
        }
    }
    // A wide pen is drawn solid whatever its dash style, in keeping with the stroker above, which
    // gets no dash pattern.
    const TPenStyle style = thin ? pen.style : psSolid;
    // The fill goes first, so that the pen lies over its edge. penColor may be read without a
    // check in the two pen branches, because thinLines and wideArea are filled only when it is
    // set.
    paintWithMode(mode, bounds, [&](QPainter& p) {
        if (!fillArea.isEmpty() && brush) {
            p.fillPath(fillArea, *brush);
        }
        if (!thinLines.empty()) {
            paintThinLines(p, thinLines, style, toQColor(*penColor), gap);
        }
        if (!wideArea.isEmpty()) {
            p.fillPath(wideArea, toQColor(*penColor));
        }
    });
}

// Collects or strokes a path without ever filling it. `figureStaysOpen` says whether a following
// lineTo continues from the end of what was added: polylines and curves pass true, separate arcs
// and groups of lines false.
void QtSurface::strokeLines(const QPainterPath& path, bool figureStaysOpen) {
    if (pathOpen_) {
        path_.addPath(path);
        figureOpen_ = figureStaysOpen;
        return;
    }
    strokeAndFill(path, true, false, std::nullopt);
}

void QtSurface::lineTo(Point p) {
    if (pathOpen_) {
        // The first line of a figure needs a moveTo to the current position. Later ones go on from
        // the path's last point, which keeps them in one figure that closeFigure can close.
        if (!figureOpen_) {
            path_.moveTo(drawingState().position.x, drawingState().position.y);
        }
        path_.lineTo(p.x, p.y);
        figureOpen_ = true;
        drawingState().position = p;
        return;
    }
    QPainterPath line;
    line.moveTo(drawingState().position.x, drawingState().position.y);
    line.lineTo(p.x, p.y);
    drawingState().position = p;
    strokeAndFill(line, true, false, std::nullopt);
}

// The box excludes its right and bottom edges, so the centre line is one pixel shorter each way: a
// box from 0 to 10 is outlined from 0 to 9. The full box goes along as the frame for psInsideFrame
// pens. A box one pixel wide still passes and gives a flat outline.
void QtSurface::rectangle(const Rect& box) {
    const Rect b = box.normalized();
    if (b.width() < 1 || b.height() < 1) {
        return;
    }
    QPainterPath path;
    path.addRect(QRectF(b.left, b.top, b.width() - 1, b.height() - 1));
    drawShape(path, true, QRectF(b.left, b.top, b.width(), b.height()));
}

void QtSurface::ellipse(const Rect& box) {
    const Rect b = box.normalized();
    if (b.width() < 1 || b.height() < 1) {
        return;
    }
    QPainterPath path;
    path.addEllipse(QRectF(b.left, b.top, b.width() - 1, b.height() - 1));
    drawShape(path, true, QRectF(b.left, b.top, b.width(), b.height()));
}

void QtSurface::roundRect(const Rect& box, int cornerWidth, int cornerHeight) {
    const Rect b = box.normalized();
    if (b.width() < 1 || b.height() < 1) {
        return;
    }
    // The corner arguments are whole diameters of the corner ellipse, hence the halves, and their
    // sign is ignored. The radius can't exceed half the outline: a corner width of 20 in a box 11
    // wide gives 10, cut to 5.
    const double rx = std::clamp(std::abs(cornerWidth) / 2.0, 0.0, (b.width() - 1) / 2.0);
    const double ry = std::clamp(std::abs(cornerHeight) / 2.0, 0.0, (b.height() - 1) / 2.0);
    QPainterPath path;
    path.addRoundedRect(QRectF(b.left, b.top, b.width() - 1, b.height() - 1), rx, ry);
    drawShape(path, true, QRectF(b.left, b.top, b.width(), b.height()));
}

// Builds an arc, a chord or a pie from two points that need not lie on the ellipse, as only their
// directions from its centre count. The callers refuse boxes less than a pixel wide or high
// beforehand.
QPainterPath QtSurface::arcPath(const Rect& box, Point start, Point end, int kind) const {
    const Rect b = box.normalized();
    const QRectF r(b.left, b.top, b.width() - 1, b.height() - 1);
    const double a1 = radialAngle(r, start);
    const double a2 = radialAngle(r, end);
    double sweep = a2 - a1;
    // The sweep is brought to the sign of the direction, positive being counter-clockwise in Qt.
    // From 90 to 0 degrees the difference is -90: counter-clockwise that becomes 270, clockwise it
    // stays. Equal angles end at 360 or -360, a full ellipse.
    if (drawingState().arcDirection == ArcDirection::CounterClockwise) {
        while (sweep <= 0) {
            sweep += 360;
        }
    } else {
        while (sweep >= 0) {
            sweep -= 360;
        }
    }
    QPainterPath path;
    if (kind == kPie) {
        path.moveTo(r.center());
        path.arcTo(r, a1, sweep);
        path.closeSubpath();
    } else {
        // Without this move arcTo would first draw a line from the path's starting point to the
        // arc. The pie above wants just such a line, from the centre, and so moves there instead.
        path.arcMoveTo(r, a1);
        path.arcTo(r, a1, sweep);
        if (kind == kChord) {
            path.closeSubpath();
        }
    }
    return path;
}

void QtSurface::arc(const Rect& box, Point start, Point end) {
    if (box.normalized().width() < 1 || box.normalized().height() < 1) {
        return;
    }
    const QPainterPath path = arcPath(box, start, end, kArc);
    // An arc has no inside to fill, so it takes the way of lines; chord and pie are closed and go
    // through drawShape with a fill.
    strokeLines(path, false);
}

void QtSurface::chord(const Rect& box, Point start, Point end) {
    if (box.normalized().width() < 1 || box.normalized().height() < 1) {
        return;
    }
    drawShape(arcPath(box, start, end, kChord), true);
}

void QtSurface::pie(const Rect& box, Point start, Point end) {
    if (box.normalized().width() < 1 || box.normalized().height() < 1) {
        return;
    }
    drawShape(arcPath(box, start, end, kPie), true);
}

namespace {

QPainterPath polyPath(std::span<const Point> points, bool closed) {
    QPainterPath path;
    if (points.empty()) {
        return path;
    }
    path.moveTo(points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) {
        path.lineTo(points[i].x, points[i].y);
    }
    if (closed) {
        path.closeSubpath();
    }
    return path;
}

/// Calls fn with each group of points that counts describes (stopping where points run out).
template <typename Fn>
void forEachGroup(std::span<const Point> points, std::span<const int> counts, Fn fn) {
    std::size_t at = 0;
    for (int count : counts) {
        // An empty or negative count is passed over and uses up no points.
        if (count <= 0) {
            continue;
        }
        // A group that reaches past the points ends the walk, since the start of the groups after
        // it can't be known: 5 points with counts 3 and 4 yield the first group only.
        if (at + std::size_t(count) > points.size()) {
            break;
        }
        fn(points.subspan(at, std::size_t(count)));
        at += std::size_t(count);
    }
}

} // namespace

void QtSurface::polygon(std::span<const Point> points) {
    if (points.size() < 2) {
        return;
    }
    drawShape(polyPath(points, true), true);
}

void QtSurface::polyline(std::span<const Point> points) {
    if (points.size() < 2) {
        return;
    }
    const QPainterPath path = polyPath(points, false);
    strokeLines(path, true);
}

void QtSurface::polylineTo(std::span<const Point> points) {
    if (points.empty()) {
        return;
    }
    if (pathOpen_) {
        // As in lineTo, a new figure starts at the current position and an open one is continued.
        if (!figureOpen_) {
            path_.moveTo(drawingState().position.x, drawingState().position.y);
        }
        for (const Point& p : points) {
            path_.lineTo(p.x, p.y);
        }
        figureOpen_ = true;
        drawingState().position = points.back();
        return;
    }
    // The current position goes in front, so that the segments form one path and a wide pen rounds
    // the corners between them. It must be read before it moves on to the last point.
    std::vector<Point> all;
    all.reserve(points.size() + 1);
    all.push_back(drawingState().position);
    all.insert(all.end(), points.begin(), points.end());
    drawingState().position = points.back();
    strokeAndFill(polyPath(all, false), true, false, std::nullopt);
}

// The groups become one shape, so the fill rule works across them: under odd-even filling a
// polygon inside another leaves a hole. Groups of fewer than two points add nothing, but their
// points are still used up.
void QtSurface::polyPolygon(std::span<const Point> points, std::span<const int> counts) {
    QPainterPath path;
    forEachGroup(points, counts, [&](std::span<const Point> group) {
        if (group.size() >= 2) {
            path.addPath(polyPath(group, true));
        }
    });
    if (!path.isEmpty()) {
        drawShape(path, true);
    }
}

void QtSurface::polyPolyline(std::span<const Point> points, std::span<const int> counts) {
    QPainterPath path;
    forEachGroup(points, counts, [&](std::span<const Point> group) {
        if (group.size() >= 2) {
            path.addPath(polyPath(group, false));
        }
    });
    if (path.isEmpty()) {
        return;
    }
    strokeLines(path, false);
}

void QtSurface::polyBezier(std::span<const Point> points) {
    if (points.size() < 4) {
        return;
    }
    QPainterPath path;
    path.moveTo(points[0].x, points[0].y);
    // One starting point is followed by three for each curve. Points left over are ignored: with
    // 8, curves begin at i = 1 and 4, and the eighth point is unused. Adding 2 to i avoids
    // subtracting from an unsigned size.
    for (std::size_t i = 1; i + 2 < points.size(); i += 3) {
        path.cubicTo(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, points[i + 2].x,
                     points[i + 2].y);
    }
    strokeLines(path, true);
}

void QtSurface::polyBezierTo(std::span<const Point> points) {
    if (points.size() < 3) {
        return;
    }
    QPainterPath path;
    path.moveTo(drawingState().position.x, drawingState().position.y);
    std::size_t i = 0;
    for (; i + 2 < points.size(); i += 3) {
        path.cubicTo(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, points[i + 2].x,
                     points[i + 2].y);
    }
    // After the loop, i is one past the last point used. With 7 points it is 6, so the position
    // becomes points[5], the end of the second curve, and the seventh point is ignored.
    drawingState().position = points[i - 1];
    if (pathOpen_) {
        if (!figureOpen_) {
            path_.moveTo(path.elementAt(0).x, path.elementAt(0).y);
        }
        // connectPath carries on the figure already there, while addPath would start another. The
        // moveTo above puts the path at the curve's start when no figure is open.
        path_.connectPath(path);
        figureOpen_ = true;
        return;
    }
    strokeAndFill(path, true, false, std::nullopt);
}

// --- Paths -----------------------------------------------------------------------------------

void QtSurface::beginPath() {
    path_ = QPainterPath();
    pathOpen_ = true;
    figureOpen_ = false;
}

void QtSurface::endPath() {
    // The collected path stays in path_ until it is filled, stroked, made the clip, aborted or
    // replaced by a new one.
    pathOpen_ = false;
}

void QtSurface::abortPath() {
    path_ = QPainterPath();
    pathOpen_ = false;
}

void QtSurface::closeFigure() {
    if (pathOpen_ && figureOpen_) {
        path_.closeSubpath();
        figureOpen_ = false;
    }
}

// Works on an ended path only; while it is still open the call does nothing. The path is held in
// logical units, so the world transform, pen and brush of this moment apply, not those of its
// collecting. It is used up, and a second call finds an empty one.
void QtSurface::finishPath(bool stroked, bool filled) {
    if (pathOpen_) {
        return;
    }
    strokeAndFill(path_, stroked, filled, std::nullopt);
    path_ = QPainterPath();
}

void QtSurface::fillPath() {
    finishPath(false, true);
}
void QtSurface::strokePath() {
    finishPath(true, false);
}
void QtSurface::strokeAndFillPath() {
    finishPath(true, true);
}

void QtSurface::selectClipPath(ClipCombine combine) {
    if (pathOpen_) {
        return;
    }
    QPainterPath area = path_;
    area.setFillRule(drawingState().fillMode == PolyFillMode::Winding ? Qt::WindingFill
                                                                      : Qt::OddEvenFill);
    QPainterPath onDevice = world().map(area);
    // A clip shows nothing beyond the surface, so a path that reaches past it is first cut to
    // the surface (with a pixel to spare on every side). Qt builds a polygon's region one
    // scanline at a time, copying all it has each time, and gives up (leaking) past about
    // 100,000 scanlines: a path thousands of rows taller than the surface would cost gigabytes
    // of copies and a region of rows that never show.
    const QRectF surface = QRectF(deviceRect()).adjusted(-1, -1, 1, 1);
    // The test spares ordinary paths the costly intersection.
    if (!surface.contains(onDevice.boundingRect())) {
        QPainterPath cut;
        cut.addRect(surface);
        onDevice = onDevice.intersected(cut);
    }
    // The region is made in device pixels, the units setClipRects expects. The path is used up
    // here as it is by filling and stroking.
    const QRegion region(onDevice.toFillPolygon().toPolygon(), onDevice.fillRule());
    path_ = QPainterPath();
    std::vector<Rect> rects;
    for (const QRect& r : region) {
        rects.push_back({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    }
    setClipRects(rects, combine);
}

// --- Areas -----------------------------------------------------------------------------------

void QtSurface::fillRect(const Rect& rect) {
    const QRect r = toDevice(rect);
    if (r.isEmpty()) {
        return;
    }
    // Filled in copy mode, so the pen's mode has no influence; a clear brush gives none and the
    // area stays as it was.
    if (auto brush = qtBrush(drawingState().brush, pmCopy, false)) {
        painter_->fillRect(r, *brush);
    }
}

void QtSurface::frameRect(const Rect& rect) {
    const QRect r = toDevice(rect);
    if (r.isEmpty()) {
        return;
    }
    auto brush = qtBrush(drawingState().brush, pmCopy, false);
    if (!brush) {
        return;
    }
    QPainterPath frame;
    frame.setFillRule(Qt::OddEvenFill);
    frame.addRect(r);
    // Under the odd-even rule the inner rectangle is left out, which leaves a ring one pixel wide:
    // 10 × 10 less 8 × 8 is 36 pixels. A rectangle up to 2 pixels thin has no inside and is filled
    // whole.
    if (r.width() > 2 && r.height() > 2) {
        frame.addRect(r.adjusted(1, 1, -1, -1));
    }
    painter_->fillPath(frame, *brush);
}

void QtSurface::drawFocusRect(const Rect& rect) {
    const QRect r = toDevice(rect);
    if (r.isEmpty()) {
        return;
    }
    // Every other pixel of the one-pixel frame, inverted.
    QImage dots(2, 2, QImage::Format_ARGB32_Premultiplied);
    // The two opaque pixels of the tile lie on its diagonal, so repeated they cover the pixels
    // whose x + y is even; the frame is dotted evenly along all four sides.
    dots.fill(0u);
    dots.setPixel(0, 0, 0xFF000000u);
    dots.setPixel(1, 1, 0xFF000000u);
    const QBrush dotted(dots);
    QPainterPath frame;
    frame.setFillRule(Qt::OddEvenFill);
    frame.addRect(r);
    if (r.width() > 2 && r.height() > 2) {
        frame.addRect(r.adjusted(1, 1, -1, -1));
    }
    // Inverting makes the call its own opposite: the same rectangle drawn a second time, over an
    // unchanged surface, removes the frame.
    paintWithMode(pmNot, r, [&](QPainter& p) { p.fillPath(frame, dotted); });
}

void QtSurface::patBlt(const Rect& rect, Rop3 rop) {
    const QRect r = toDevice(rect);
    if (!r.isEmpty()) {
        transferPattern(r, rop);
    }
}

void QtSurface::setPixel(Point p, Color color) {
    QPoint at(p.x, p.y);
    // The point is mapped but the pixel isn't scaled: one device pixel is set under any world
    // transform.
    if (!worldIsIdentity()) {
        at = world().map(QPointF(p.x, p.y)).toPoint();
    }
    painter_->fillRect(QRect(at, QSize(1, 1)), toQColor(color));
}

// --- Text ------------------------------------------------------------------------------------

void QtSurface::extTextOut(Point origin, std::string_view utf8, const TextOutOptions& options) {
    // Text is laid out along a baseline in its own coordinates, with the reference point at the
    // origin; a transform then turns it by the font's angle and moves it to that point. Widths,
    // alignment and background are all worked out before the turn.
    DrawingState& state = drawingState();
    const QtFont& f = realised();
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    const TextAlign align = state.textAlign;
    // In this alignment mode the text starts at the current position, and the caller's origin is
    // ignored.
    const Point at = align.updateCurrentPosition ? state.position : origin;
    const TextMetrics& tm = f.metrics();

    // Code points and their advances, when the caller fixes them.
    std::vector<QString> pieces;
    std::vector<int> advances;
    int width = 0;
    if (!options.advances.empty()) {
        for (qsizetype i = 0; i < text.size();) {
            // A surrogate pair is two QChars for one character and stays together; half a pair has
            // no glyph. Advances are therefore counted by code point, not by QChar.
            const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            pieces.push_back(text.mid(i, n));
            i += n;
        }
        // Advances come from pictures: add them up without overflowing.
        qint64 total = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            // If the caller gives fewer advances than there are code points, the rest use the
            // font's own.
            const int a = i < options.advances.size() ? options.advances[i] : f.advance(pieces[i]);
            advances.push_back(a);
            total += a;
        }
        // The total is held to ±2^28, or 268435456, so that it fits an int with room to spare.
        width = int(std::clamp<qint64>(total, -(1 << 28), 1 << 28));
    } else if (align.horizontal != HorizontalAlign::Left || align.updateCurrentPosition ||
               state.bkMode == BkMode::Opaque) {
        // Measuring costs as much as drawing; only placement and the background need it.
        width = f.advance(text);
    }

    // A centred text starts half its width, in whole pixels, left of the origin.
    const int halfWidth = width / 2;
    const double dx = align.horizontal == HorizontalAlign::Left    ? 0.0
                      : align.horizontal == HorizontalAlign::Right ? -double(width)
                                                                   : -double(halfWidth);
    // The offset from the reference point down to the baseline: aligned at the top, the baseline
    // lies one ascent below it; at the bottom, one descent above it.
    const double baseline = align.vertical == VerticalAlign::Top      ? double(tm.ascent)
                            : align.vertical == VerticalAlign::Bottom ? -double(tm.descent)
                                                                      : 0.0;
    if (pathOpen_) {
        QPainterPath glyphs;
        glyphs.addText(QPointF(dx, baseline), f.qfont(), text);
        QTransform place;
        place.translate(at.x, at.y);
        // Qt turns clockwise for positive angles where y grows downwards, hence the minus. The
        // transform applies the latest call first, so the text is turned about its reference point
        // and then moved.
        place.rotate(-f.angleDegrees());
        path_.addPath(place.map(glyphs));
    } else {
        QPainter& p = *painter_;
        QTransform place;
        place.translate(at.x, at.y);
        place.rotate(-f.angleDegrees());
        const QTransform mapping = place * world();
        // Upright text on the device's own grid is placed by its origin and the painter's
        // mapping stays as it is: a vector device would otherwise write its whole graphics
        // state out before and after every text. The painter keeps the text's font and pen;
        // everything else that draws sets its own.
        const bool byOrigin = !options.clipped && mapping.type() <= QTransform::TxTranslate &&
                              worldIsIdentity() && p.worldTransform().isIdentity();
        const QPointF shift = byOrigin ? QPointF(at.x, at.y) : QPointF();
        if (!byOrigin) {
            p.save();
            // The clip and the opaque box are given in logical coordinates and don't turn with the
            // text. They are handled under the world transform alone, and the text's own mapping
            // is set afterwards.
            p.setWorldTransform(world());
        }
        const QRect box(options.rect.normalized().left, options.rect.normalized().top,
                        options.rect.normalized().width(), options.rect.normalized().height());
        if (options.clipped) {
            // Intersecting keeps the surface's clip in force; replacing it would let text out of
            // it.
            p.setClipRect(box, Qt::IntersectClip);
        }
        if (options.opaque && !box.isEmpty()) {
            p.fillRect(box, toQColor(state.bkColor));
        }
        if (!byOrigin) {
            p.setWorldTransform(mapping);
        }
        if (state.bkMode == BkMode::Opaque && width > 0) {
            // This is the background of the text cell itself, not of the caller's box, and it is
            // drawn in text coordinates, so it turns with the text.
            p.fillRect(QRectF(dx, baseline - tm.ascent, width, tm.height).translated(shift),
                       toQColor(state.bkColor));
        }
        // Setting a font makes the painter look its engine up again, even for the same font.
        if (!byOrigin || !(p.font() == f.qfont())) {
            p.setFont(f.qfont());
        }
        p.setPen(toQColor(state.textColor));
        // Qt renders glyphs into a cache and fails on glyphs of tens of thousands of pixels, or
        // squeezed to under a pixel one way, both of which a picture's mapping can ask for;
        // such text is filled as outlines instead.
        // The mapping's largest and smallest stretch (its singular values) bound the glyph.
        const double a = mapping.m11(), b = mapping.m12(), c = mapping.m21(), d = mapping.m22();
        // With a stretch of 3 across and 1 down, squares is 10 and det 3, so spread is √(100 - 36)
        // = 8, which gives √9 = 3 and √1 = 1. The maxima with 0 guard the roots against rounding
        // just below zero.
        const double squares = a * a + b * b + c * c + d * d;
        const double det = a * d - b * c;
        const double spread = std::sqrt(std::max(0.0, squares * squares - 4 * det * det));
        const double stretchMost = std::sqrt((squares + spread) / 2);
        const double stretchLeast = std::sqrt(std::max(0.0, (squares - spread) / 2));
        const double em = f.qfont().pixelSize();
        const double widen =
            std::max(1.0, (f.qfont().stretch() > 0 ? f.qfont().stretch() : 100) / 100.0);
        // Glyphs are rendered through the cache only for plain sizes under a mapping that keeps
        // their proportions (scale and rotation); anything else is filled as outlines. The
        // font engine may render a glyph at the font's own size before the mapping shrinks it,
        // so a font that is huge in logical units is too large for the cache even when it
        // comes out small on the device.
        const bool keepsProportions = stretchLeast > 0 && stretchMost / stretchLeast < 1.05;
        // An em of 5000 under a scale of 0.1 is still counted as 5000, past the 4096 allowed, and
        // goes to outlines. At the other end, an em of 10 at that scale is 1 pixel, under the 2
        // needed.
        const double largest = widen * em * std::max(1.0, stretchMost);
        const bool asOutlines = !keepsProportions || largest > 4096 || stretchLeast * em < 2;
        const auto draw = [&](QPointF textOrigin, const QString& piece) {
            // `shift` is zero unless the text is placed by its origin; in that case no transform
            // moves it there.
            textOrigin += shift;
            if (!asOutlines) {
                p.drawText(textOrigin, piece);
                return;
            }
            QPainterPath outline;
            outline.addText(textOrigin, f.qfont(), piece);
            p.save();
            p.setRenderHint(QPainter::Antialiasing, true); // as text is smoothed
            p.fillPath(outline, toQColor(state.textColor));
            p.restore();
        };
        if (pieces.empty()) {
            draw(QPointF(dx, baseline), text);
        } else {
            double x = dx;
            // Each piece is placed by the sum of the advances before it, so the caller's spacing
            // holds whatever widths the glyphs have.
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                draw(QPointF(x, baseline), pieces[i]);
                x += advances[i];
            }
        }
        if (!byOrigin) {
            p.restore();
        }
    }
    if (align.updateCurrentPosition) {
        // The position moves by the text's width, forwards when aligned left and back when aligned
        // right. A centred text leaves it where it was.
        if (align.horizontal == HorizontalAlign::Left) {
            state.position.x += width;
        } else if (align.horizontal == HorizontalAlign::Right) {
            state.position.x -= width;
        }
    }
}

// --- Images ----------------------------------------------------------------------------------

namespace {

/// A run of whole source pixels along one axis and where it lands on the device, cut to the
/// visible span.
struct ImageSpan {
    int from = 0; ///< first source pixel
    int to = 0;   ///< one past the last
    double deviceFrom = 0;
    double deviceTo = 0;
};

/// The runs of source pixels (of `count`) stretched over [destFrom, destTo) that meet the
/// visible span [visibleFrom, visibleTo): a partly visible pixel at either end is a run of its
/// own, cut to the visible span, and the whole pixels between form one run, so that every run
/// is drawn where it lands without reaching past what can show.
std::vector<ImageSpan> visibleSpans(int count, double destFrom, double destTo, double visibleFrom,
                                    double visibleTo) {
    std::vector<ImageSpan> spans;
    const double scale = (destTo - destFrom) / count;
    if (count <= 0 || scale <= 0) {
        return spans;
    }
    // For 4 pixels over 0 to 400 with 150 to 320 visible, the scale is 100, u0 is 1.5 and u1 is
    // 3.2, so first is 1 and last 4. The runs are pixel 1 on 150 to 200, pixel 2 on 200 to 300 and
    // pixel 3 on 300 to 320.
    const double u0 = std::clamp((visibleFrom - destFrom) / scale, 0.0, double(count));
    const double u1 = std::clamp((visibleTo - destFrom) / scale, 0.0, double(count));
    int first = static_cast<int>(std::floor(u0));
    int last = static_cast<int>(std::ceil(u1)); // one past
    if (first >= last) {
        return spans;
    }
    const auto add = [&](int from, int to) {
        spans.push_back({from, to, std::max(destFrom + from * scale, visibleFrom),
                         std::min(destFrom + to * scale, visibleTo)});
    };
    // A cut pixel is split off only if others remain beside it; a single one is left to the last
    // branch, where `add` cuts it at both ends.
    if (u0 > first && last - first > 1) {
        add(first, first + 1);
        ++first;
    }
    if (u1 < last && last - first > 1) {
        const int partial = last - 1;
        // When the two outer pixels are both cut and adjoin, nothing lies between them and the
        // middle run is left out.
        if (first < partial) {
            add(first, partial);
        }
        add(partial, last);
    } else {
        add(first, last);
    }
    return spans;
}

} // namespace

void QtSurface::stretchImage(QPainter& p, const QRect& dest, const QImage& image,
                             const QRect& visible, bool cutToVisible) {
    if (visible.isEmpty() || image.isNull()) {
        return;
    }
    // The plain draw serves when the caller doesn't ask for cutting, leaving that to the painter's
    // clip, or when the whole destination is visible.
    if (!cutToVisible || (visible & dest) == dest) {
        p.drawImage(dest, image);
        return;
    }
    const auto columns = visibleSpans(image.width(), dest.left(), dest.left() + dest.width(),
                                      visible.left(), visible.left() + visible.width());
    const auto rows = visibleSpans(image.height(), dest.top(), dest.top() + dest.height(),
                                   visible.top(), visible.top() + visible.height());
    // At most three runs an axis make at most nine pieces. Each copies just the source pixels it
    // needs, and neighbours share an edge on the device.
    for (const ImageSpan& row : rows) {
        for (const ImageSpan& column : columns) {
            const QImage piece =
                image.copy(column.from, row.from, column.to - column.from, row.to - row.from);
            p.drawImage(QRectF(QPointF(column.deviceFrom, row.deviceFrom),
                               QPointF(column.deviceTo, row.deviceTo)),
                        piece);
        }
    }
}

bool QtSurface::farBeyondTheSurface(const QRect& dest) const {
    const QRect device = deviceRect();
    // Compared in 64 bits, as the product of two large sides overflows an int. On a 100 × 100
    // surface the limit is 40000 pixels: 200 × 200 is still drawn in one go, 201 × 200 is cut.
    return qint64(dest.width()) * dest.height() >
           4 * qint64(device.width()) * qint64(device.height());
}

void QtSurface::placeImage(const QRect& dest, const QImage& image) {
    stretchImage(*painter_, dest, image, reachableBounds(dest), farBeyondTheSurface(dest));
}

void QtSurface::stretchBlt(const Rect& dest, const Image32& image, const Rect& source, Rop3 rop) {
    const QRect d = toDevice(dest);
    if (d.isEmpty()) {
        return;
    }
    // An operation that doesn't read the source is a pattern fill, so it is carried out even when
    // the image is empty or unusable.
    if (!rop3UsesSource(rop)) {
        transferPattern(d, rop);
        return;
    }
    const QImage part = sourcePart(image, dest, source, QImage::Format_RGB32);
    if (!part.isNull()) {
        transferImage(d, part, rop);
    }
}

void QtSurface::alphaBlend(const Rect& dest, const Image32& image, const Rect& source,
                           int opacity) {
    const QRect d = toDevice(dest);
    // Tested before the source part is copied, so a blend that can't show costs nothing.
    if ((d & deviceRect()).isEmpty() || opacity <= 0) {
        return;
    }
    const QImage part = sourcePart(image, dest, source, QImage::Format_ARGB32);
    if (part.isNull()) {
        return;
    }
    QPainter& p = *painter_;
    p.save();
    // The opacity multiplies the alpha of each pixel: a pixel of alpha 128 at opacity 128 covers
    // about a quarter. Values over 255 count as 255.
    p.setOpacity(std::min(opacity, 255) / 255.0);
    p.setRenderHint(QPainter::SmoothPixmapTransform,
                    drawingState().stretchMode == StretchMode::Halftone);
    placeImage(d, part);
    p.restore();
}

void QtSurface::brushCopy(const Rect& dest, const Image32& image, const Rect& source, Color color) {
    const QRect d = toDevice(dest);
    const QRect visible = d & deviceRect();
    if (visible.isEmpty()) {
        return;
    }
    const QImage part = sourcePart(image, dest, source, QImage::Format_RGB32);
    if (part.isNull()) {
        return;
    }
    // The image's pixels of the key colour become holes the brush shows through. Only the
    // source part is converted; the painter stretches it over the destination and keeps to
    // what can show, so an enormous destination costs no image of its size.
    QImage holed = part.convertToFormat(QImage::Format_ARGB32);
    if (holed.isNull()) {
        throw EOutOfMemory();
    }
    // The alpha bits are set on both sides of the comparison, so only red, green and blue decide
    // whether a pixel is a hole.
    const QRgb key = argbFromColor(color) | 0xFF000000u;
    for (int y = 0; y < holed.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(holed.scanLine(y));
        for (int x = 0; x < holed.width(); ++x) {
            const QRgb opaque = row[x] | 0xFF000000u;
            row[x] = opaque == key ? 0u : opaque;
        }
    }
    QPainter& p = *painter_;
    p.save();
    p.resetTransform();
    // White goes under the brush, so that with a clear brush the holes show white and not the
    // former contents. The order of white, brush and image must stay, as each covers the one
    // before.
    p.fillRect(visible, toQColor(clWhite));
    // Opaque gaps are asked for here, so a hatched brush paints its background colour between the
    // lines even in transparent background mode.
    if (auto brush = qtBrush(drawingState().brush, pmCopy, true)) {
        p.fillRect(visible, *brush);
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    placeImage(d, holed);
    p.restore();
}

} // namespace platform::gdi
