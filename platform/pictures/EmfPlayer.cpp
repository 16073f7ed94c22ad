/*
 * Plays an enhanced metafile onto a drawing surface, scaled into a destination rectangle. The
 * header is parsed first and also gives the picture's natural size; playback then walks the
 * records in file order and turns them into surface calls or state changes. Mapping mode, extents,
 * origins and world matrix are only stored when their records arrive, and are combined with the
 * frame-to-destination scale when something is drawn. Pens, brushes and fonts are built into an
 * indexed table and take effect when a later record selects them. A record too short for its
 * handler is skipped, while one whose stated size does not fit the file ends playback.
 */
#include "platform/pictures/EmfPlayer.h"

#include "platform/core/TextCodec.h"
#include "platform/gdi/Surface.h"
#include "platform/pictures/Dib.h"
#include "platform/pictures/EmfLayout.h"
#include "platform/pictures/EmfRecords.h"
#include "platform/pictures/PlayerSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace platform {

namespace {

// Object indexes with the top bit set name a stock object; the remaining bits are its number.
constexpr std::uint32_t kStockObjectFlag = 0x80000000u;

/// Coordinates from the file, clamped to what the current transform keeps on the device.
gdi::Rect rectAt(const ByteView& r, std::size_t at, int limit = 1 << 30) {
    using F = emf::RectLFields;
    // The default limit of 1 << 30 serves rectangles read without a current transform: the
    // header's boxes and the rectangles of region data.
    return {clampCoordinate(r.i32(at + F::left), limit), clampCoordinate(r.i32(at + F::top), limit),
            clampCoordinate(r.i32(at + F::right), limit),
            clampCoordinate(r.i32(at + F::bottom), limit)};
}

gdi::Point pointAt(const ByteView& r, std::size_t at, int limit) {
    using F = emf::RectLFields;
    return {clampCoordinate(r.i32(at + F::left), limit),
            clampCoordinate(r.i32(at + F::top), limit)};
}

/// Reads `count` points of 8 bytes (32-bit) or 4 bytes (16-bit) at `at`; empty when they do
/// not fit the record, so that the count is checked before anything is allocated.
std::vector<gdi::Point> pointsAt(const ByteView& r, std::size_t at, std::uint64_t count, bool small,
                                 int limit) {
    const std::size_t each = small ? emf::kPointS : emf::kPointL;
    // Dividing the remaining bytes instead of multiplying the count means a huge count cannot wrap
    // around. With 20 bytes left and 8 per point the largest accepted count is 2.
    if (at > r.size() || count > (r.size() - at) / each) {
        return {};
    }
    std::vector<gdi::Point> points(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::size_t p = at + i * each;
        points[i] = small ? gdi::Point{clampCoordinate(r.i16(p), limit),
                                       clampCoordinate(r.i16(p + emf::kPointS / 2), limit)}
                          : pointAt(r, p, limit);
    }
    return points;
}

// The part of the device context that the surface does not hold itself. It is saved and restored
// together with the surface, so a setting that a save record must preserve belongs here.
struct DcState {
    std::uint32_t mapMode = 1;
    // Extents start at 1, so a picture that chooses mapping mode 7 or 8 without setting them gets
    // a scale of 1.
    double windowOrgX = 0, windowOrgY = 0, windowExtX = 1, windowExtY = 1;
    double viewportOrgX = 0, viewportOrgY = 0, viewportExtX = 1, viewportExtY = 1;
    gdi::Transform world;
    // Kept apart from the pen because a metafile's pens carry no mix mode: each selected object is
    // handed this value.
    gdi::TPenMode rop2 = gdi::pmCopy;
};

gdi::Transform transformAt(const ByteView& r, std::size_t at) {
    using F = emf::XFormFields;
    gdi::Transform t{r.f32(at + F::eM11), r.f32(at + F::eM12), r.f32(at + F::eM21),
                     r.f32(at + F::eM22), r.f32(at + F::eDx),  r.f32(at + F::eDy)};
    const double values[] = {t.m11, t.m12, t.m21, t.m22, t.dx, t.dy};
    for (double v : values) {
        // The finite test is needed as well as the range test, because a NaN compares false with
        // everything and would pass the second one alone.
        if (!std::isfinite(v) || std::abs(v) > 1e9) {
            return {}; // a wild matrix would send everything out of reach; ignore it
        }
    }
    return t;
}

// Holds everything one playback needs and is used for a single call to play. The surface's
// transform is treated as a cache of state_: handlers change state_ freely and call applyTransform
// before drawing, and code that may alter the surface's transform in another way must clear
// appliedValid_.
class EmfPlayer {
public:
    EmfPlayer(gdi::Surface& surface, const ByteView& file, const EmfHeader& header,
              const gdi::Rect& dest);
    void play();

private:
    void dispatch(std::uint32_t type, const ByteView& r);
    gdi::Transform total() const;
    void applyTransform();
    // Worked out afresh from state_ on each call, so coordinates are clamped for the transform in
    // force at that record, whether or not it has reached the surface yet.
    int limit() const { return coordinateLimit(total()); }
    void useTransform(const gdi::Transform& t);
    void resetClip();

    void poly(std::uint32_t type, const ByteView& r, bool small);
    void polyPoly(std::uint32_t type, const ByteView& r, bool small);
    void polyDraw(const ByteView& r, bool small);
    void arcTo(const ByteView& r);
    void angleArc(const ByteView& r);
    void text(const ByteView& r, bool wide);
    void createFont(const ByteView& r);
    void createPen(const ByteView& r);
    void createExtPen(const ByteView& r);
    void createPatternBrush(const ByteView& r);
    void select(std::uint32_t index);
    void modifyWorld(const ByteView& r);
    std::vector<gdi::Rect> regionRects(const ByteView& r, std::size_t at, std::size_t size) const;
    void selectClipRegion(const ByteView& r);
    void fillRegion(const ByteView& r, std::size_t dataAt, std::size_t sizeAt,
                    const gdi::Brush* brush);
    void stretchDib(const ByteView& r);
    void dibitsToDevice(const ByteView& r);
    void blt(const ByteView& r, bool stretch);
    void alphaBlend(const ByteView& r, bool transparent);

    gdi::Surface& s_;
    ByteView file_;
    EmfHeader header_;
    gdi::Rect dest_;
    // Maps pixels of the reference device to the destination rectangle. It is fixed for the whole
    // playback and comes last in every combined transform.
    gdi::Transform base_;
    DcState state_;
    // Stack behind the save and restore records; it covers the surface's own state and state_ as a
    // pair.
    SavedLevels<DcState> saved_;
    PictureObjectTable objects_;
    // Stock objects by number, filled once in the constructor and separate from objects_, so a
    // delete record cannot remove them.
    std::vector<PictureObject> stock_;
    // The clip in force when playback starts. Records that replace the clip go back to this one
    // and narrow it, which keeps the picture inside the area the caller allowed.
    std::optional<std::vector<gdi::Rect>> initialClip_;
    // The last transform requested through useTransform, before bounding. Comparing against the
    // unbounded value is what lets a repeated request be recognised.
    gdi::Transform applied_;
    // False until the first transform is set, and again whenever the surface may hold something
    // other than applied_.
    bool appliedValid_ = false;
};

EmfPlayer::EmfPlayer(gdi::Surface& surface, const ByteView& file, const EmfHeader& header,
                     const gdi::Rect& dest)
    : s_(surface)
    , file_(file)
    , header_(header)
    , dest_(dest) {
    const EmfHeader::Box frame = header.frameInPixels();
    // A frame without a usable width or height gets a scale of 1 on that axis, which also avoids
    // dividing by zero.
    const double sx = frame.width > 0 ? dest.width() / frame.width : 1.0;
    const double sy = frame.height > 0 ? dest.height() / frame.height : 1.0;
    // The offsets move the frame's corner onto the destination's corner. With a frame at x 100,
    // 200 wide, and a destination at x 10, 400 wide, sx is 2 and the offset 10 - 200 = -190, so x
    // 100 lands on 10 and x 300 on 410.
    base_ = {sx, 0, 0, sy, dest.left - frame.left * sx, dest.top - frame.top * sy};
    stock_.resize(20);
    for (std::uint32_t i = 0; i < stock_.size(); ++i) {
        // Numbers without a stock object keep a default entry, so that a position in the vector
        // always equals the stock number.
        if (auto o = stockObject(i)) {
            stock_[i] = *o;
        }
    }
}

// Builds the full mapping from the record's logical units to the destination: world matrix first,
// then the page mapping from window to viewport, then base_. It only reads state, so it can be
// called at any time without touching the surface.
gdi::Transform EmfPlayer::total() const {
    const DcState& d = state_;
    double sx = 1, sy = 1;
    // Pixel density of the reference device, falling back to 96 dpi when the header gives no
    // usable size. A device 1920 pixels and 480 mm wide has 4 pixels per mm.
    const double pxPerMmX = header_.millimetres.cx > 0 && header_.device.cx > 0
                                ? double(header_.device.cx) / header_.millimetres.cx
                                : 96 / 25.4;
    const double pxPerMmY = header_.millimetres.cy > 0 && header_.device.cy > 0
                                ? double(header_.device.cy) / header_.millimetres.cy
                                : 96 / 25.4;
    auto metric = [&](double mmPerUnit) {
        sx = mmPerUnit * pxPerMmX;
        // The metric modes have y pointing up while device rows run down, hence the minus sign. At
        // 4 pixels per mm, mode 2 gives sx = 0.4 and sy = -0.4.
        sy = -mmPerUnit * pxPerMmY;
    };
    switch (d.mapMode) {
    case 2:
        metric(0.1);
        break;
    case 3:
        metric(0.01);
        break;
    case 4:
        // Modes 4 and 5 count hundredths and thousandths of an inch, written here in millimetres;
        // mode 6 counts 1/1440 inch.
        metric(0.254);
        break;
    case 5:
        metric(0.0254);
        break;
    case 6:
        metric(25.4 / 1440);
        break;
    case 7:
    case 8:
        // Only these two modes use the extents. A zero window extent would divide by zero, so that
        // axis falls back to 1.
        sx = d.windowExtX != 0 ? d.viewportExtX / d.windowExtX : 1;
        sy = d.windowExtY != 0 ? d.viewportExtY / d.windowExtY : 1;
        if (d.mapMode == 7) {
            // Mode 7 must scale both axes equally, so the smaller magnitude wins and each axis
            // keeps its own direction. Scales of 3 and -2 become 2 and -2.
            const double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        break;
    default:
        break;
    }
    // The origins apply in every mode: the window origin lands on the viewport origin. With window
    // origin 10, viewport origin 0 and a scale of 2 the offset is -20, so x 10 maps to 0 and x 60
    // to 100.
    const gdi::Transform page{
        sx, 0, 0, sy, d.viewportOrgX - d.windowOrgX * sx, d.viewportOrgY - d.windowOrgY * sy};
    // The order matters: the left operand acts first, so the world matrix works on raw logical
    // coordinates and base_ on finished reference pixels.
    return d.world * page * base_;
}

void EmfPlayer::useTransform(const gdi::Transform& t) {
    // Skips the surface call when the same transform is requested again, as happens in a run of
    // drawing records with no change of mapping between them.
    if (!appliedValid_ || !(applied_ == t)) {
        s_.setWorldTransform(boundedTransform(t));
        applied_ = t;
        appliedValid_ = true;
    }
}

void EmfPlayer::applyTransform() {
    useTransform(total());
}

void EmfPlayer::resetClip() {
    if (initialClip_) {
        s_.setClipRects(*initialClip_, gdi::ClipCombine::Copy);
    } else {
        s_.resetClip();
    }
}

void EmfPlayer::play() {
    // The level returned here is what the restore at the end goes back to, which also drops saves
    // the file left open. The clip is read only after this call, so it reflects whatever
    // beginPicture set up for the destination.
    const int level = beginPicture(s_, dest_);
    initialClip_ = s_.clipRects();
    applyTransform();

    // The header is a record too, and its own size leads to the first record after it.
    std::size_t at = header_.headerSize;
    while (file_.contains(at, emf::Record::kFixedSize)) {
        const std::uint32_t type = file_.u32(at + emf::Record::iType);
        const std::uint32_t size = file_.u32(at + emf::Record::nSize);
        // The lower bound also guarantees progress: a size of zero would leave the position
        // unchanged and loop forever.
        if (size < emf::Record::kFixedSize || !file_.contains(at, size)) {
            break; // a record that does not fit (or has no size) ends the picture
        }
        if (type == emrEof) {
            break;
        }
        // The handler sees only its own record, so offsets inside a record are checked against
        // that record and not against the whole file.
        dispatch(type, file_.sub(at, size));
        at += size;
    }
    s_.restore(level);
}

// Routes one record to its effect. Simple settings are handled in place and longer records have
// their own method; in both cases the length is tested against the record's fixed part before its
// fields are read.
void EmfPlayer::dispatch(std::uint32_t type, const ByteView& r) {
    const std::size_t n = r.size();
    auto need = [n](std::size_t bytes) {
        return n >= bytes;
    };
    using Value = emf::ValueRecord;
    using Xy = emf::PointRecord;
    switch (type) {
    case emrPolyBezier:
    case emrPolygon:
    case emrPolyline:
    case emrPolyBezierTo:
    case emrPolylineTo:
        poly(type, r, false);
        break;
    case emrPolyBezier16:
    case emrPolygon16:
    case emrPolyline16:
    case emrPolyBezierTo16:
    case emrPolylineTo16:
        // Shifts the 16-bit type to its 32-bit counterpart so that poly needs one set of cases.
        // This relies on both families being numbered in the same order; the flag tells poly how
        // to read the points.
        poly(type - (emrPolyBezier16 - emrPolyBezier), r, true);
        break;
    case emrPolyPolyline:
    case emrPolyPolygon:
        polyPoly(type, r, false);
        break;
    case emrPolyPolyline16:
    case emrPolyPolygon16:
        polyPoly(type - (emrPolyPolyline16 - emrPolyPolyline), r, true);
        break;
    case emrPolyDraw:
    case emrPolyDraw16:
        polyDraw(r, type == emrPolyDraw16);
        break;
    // This and the following mapping records only update state_. Nothing reaches the surface until
    // a drawing record applies the transform, so a file may set origins, extents and mode in
    // whatever order it likes.
    case emrSetWindowExtEx:
        if (need(Xy::kFixedSize)) {
            state_.windowExtX = r.i32(Xy::x);
            state_.windowExtY = r.i32(Xy::y);
        }
        break;
    case emrSetWindowOrgEx:
        if (need(Xy::kFixedSize)) {
            state_.windowOrgX = r.i32(Xy::x);
            state_.windowOrgY = r.i32(Xy::y);
        }
        break;
    case emrSetViewportExtEx:
        if (need(Xy::kFixedSize)) {
            state_.viewportExtX = r.i32(Xy::x);
            state_.viewportExtY = r.i32(Xy::y);
        }
        break;
    case emrSetViewportOrgEx:
        if (need(Xy::kFixedSize)) {
            state_.viewportOrgX = r.i32(Xy::x);
            state_.viewportOrgY = r.i32(Xy::y);
        }
        break;
    case emrScaleViewportExtEx:
    case emrScaleWindowExtEx: {
        using F = emf::ScaleExtEx;
        // Both denominators are tested before either extent changes, so the record takes effect on
        // both axes or not at all.
        if (need(F::kFixedSize) && r.i32(F::xDenom) != 0 && r.i32(F::yDenom) != 0) {
            double& x = type == emrScaleWindowExtEx ? state_.windowExtX : state_.viewportExtX;
            double& y = type == emrScaleWindowExtEx ? state_.windowExtY : state_.viewportExtY;
            // Calculated in double, so repeated scaling keeps fractions: an extent of 25 scaled by
            // 1/2 becomes 12.5.
            x = x * r.i32(F::xNum) / r.i32(F::xDenom);
            y = y * r.i32(F::yNum) / r.i32(F::yDenom);
        }
        break;
    }
    case emrSetMapMode:
        // A mode outside 1 to 8 is ignored and the previous one stays in force.
        if (need(Value::kFixedSize) && r.u32(Value::value) >= 1 && r.u32(Value::value) <= 8) {
            state_.mapMode = r.u32(Value::value);
        }
        break;
    case emrSetWorldTransform:
        if (need(emf::SetWorldTransform::kFixedSize)) {
            state_.world = transformAt(r, emf::SetWorldTransform::xform);
        }
        break;
    case emrModifyWorldTransform:
        modifyWorld(r);
        break;
    case emrSetBkMode:
        if (need(Value::kFixedSize)) {
            s_.setBkMode(r.u32(Value::value) == 1 ? gdi::BkMode::Transparent : gdi::BkMode::Opaque);
        }
        break;
    case emrSetPolyFillMode:
        if (need(Value::kFixedSize)) {
            s_.setPolyFillMode(r.u32(Value::value) == 2 ? gdi::PolyFillMode::Winding
                                                        : gdi::PolyFillMode::Alternate);
        }
        break;
    case emrSetRop2:
        if (need(Value::kFixedSize)) {
            if (const auto mode = penModeFromRop2(r.u32(Value::value))) {
                // Stored for objects selected later, and also written into the current pen below,
                // because the new mode must affect drawing that follows without another select
                // record.
                state_.rop2 = *mode;
                gdi::Pen pen = s_.pen();
                pen.mode = *mode;
                s_.setPen(pen);
            }
        }
        break;
    case emrSetStretchBltMode:
        if (need(Value::kFixedSize)) {
            s_.setStretchMode(r.u32(Value::value) == 4 ? gdi::StretchMode::Halftone
                                                       : gdi::StretchMode::ColorOnColor);
        }
        break;
    case emrSetTextAlign:
        if (need(Value::kFixedSize)) {
            s_.setTextAlign(gdi::TextAlign::fromFlags(r.u32(Value::value)));
        }
        break;
    case emrSetTextColor:
        if (need(Value::kFixedSize)) {
            // The top byte of a colour value is not part of the red, green and blue components, so
            // it is masked off.
            s_.setTextColor(r.u32(Value::value) & 0xFFFFFF);
        }
        break;
    case emrSetBkColor:
        if (need(Value::kFixedSize)) {
            s_.setBkColor(r.u32(Value::value) & 0xFFFFFF);
        }
        break;
    case emrSetArcDirection:
        if (need(Value::kFixedSize)) {
            s_.setArcDirection(r.u32(Value::value) == 2 ? gdi::ArcDirection::Clockwise
                                                        : gdi::ArcDirection::CounterClockwise);
        }
        break;
    case emrMoveToEx:
        if (need(Xy::kFixedSize)) {
            // The transform goes first, so that the surface reads the point in the units of the
            // current mapping.
            applyTransform();
            s_.moveTo(pointAt(r, Xy::x, limit()));
        }
        break;
    case emrLineTo:
        if (need(Xy::kFixedSize)) {
            applyTransform();
            s_.lineTo(pointAt(r, Xy::x, limit()));
        }
        break;
    case emrExcludeClipRect:
    case emrIntersectClipRect:
        if (need(emf::RectRecord::kFixedSize)) {
            // Clip boxes are converted to device coordinates here and not by the surface, so no
            // transform needs to be applied first.
            const gdi::Rect box = deviceBounds(total(), rectAt(r, emf::RectRecord::rect, limit()));
            if (type == emrExcludeClipRect) {
                s_.excludeClipRect(box);
            } else {
                s_.intersectClipRect(box);
            }
        }
        break;
    case emrSaveDc:
        saved_.save(s_, state_);
        break;
    case emrRestoreDc:
        if (need(Value::kFixedSize)) {
            if (saved_.restore(s_, r.i32(Value::value), state_)) {
                // The restore brings back the surface's saved transform, which may differ from
                // applied_. Without this line useTransform could take the old value for current
                // and skip a needed update.
                appliedValid_ = false;
            }
        }
        break;
    case emrSelectObject:
        if (need(Value::kFixedSize)) {
            select(r.u32(Value::value));
        }
        break;
    case emrDeleteObject:
        if (need(Value::kFixedSize)) {
            objects_.erase(r.u32(Value::value));
        }
        break;
    case emrCreatePen:
        createPen(r);
        break;
    case emrExtCreatePen:
        createExtPen(r);
        break;
    case emrCreateBrushIndirect: {
        using F = emf::CreateBrushIndirect;
        if (need(F::kFixedSize)) {
            PictureObject o;
            o.kind = PictureObject::Kind::Brush;
            o.brush = brushFromLogBrush(r.u32(F::lbStyle), r.u32(F::lbColor), r.u32(F::lbHatch));
            objects_.put(r.u32(F::ihBrush), std::move(o));
        }
        break;
    }
    case emrCreateMonoBrush:
    case emrCreateDibPatternBrushPt:
        createPatternBrush(r);
        break;
    case emrCreatePalette:
        if (need(Value::kFixedSize)) {
            // Palettes are not interpreted. A default object under the index means that a later
            // record naming it still finds an entry.
            objects_.put(r.u32(Value::value), PictureObject{});
        }
        break;
    case emrExtCreateFontIndirectW:
        createFont(r);
        break;
    case emrRectangle:
    case emrEllipse:
        if (need(emf::RectRecord::kFixedSize)) {
            applyTransform();
            const gdi::Rect box = rectAt(r, emf::RectRecord::rect, limit());
            if (type == emrRectangle) {
                s_.rectangle(box);
            } else {
                s_.ellipse(box);
            }
        }
        break;
    case emrRoundRect: {
        using F = emf::RoundRect;
        if (need(F::kFixedSize)) {
            applyTransform();
            s_.roundRect(rectAt(r, F::rclBox, limit()),
                         clampCoordinate(r.i32(F::szlCornerCx), limit()),
                         clampCoordinate(r.i32(F::szlCornerCy), limit()));
        }
        break;
    }
    case emrArc:
    case emrChord:
    case emrPie: {
        using F = emf::ArcRecord;
        if (need(F::kFixedSize)) {
            applyTransform();
            const gdi::Rect box = rectAt(r, F::rclBox, limit());
            const gdi::Point start = pointAt(r, F::ptlStart, limit());
            const gdi::Point end = pointAt(r, F::ptlEnd, limit());
            drawArcShape(s_,
                         type == emrArc     ? ArcShape::Arc
                         : type == emrChord ? ArcShape::Chord
                                            : ArcShape::Pie,
                         box, start, end);
        }
        break;
    }
    case emrArcTo:
        arcTo(r);
        break;
    case emrAngleArc:
        angleArc(r);
        break;
    case emrBeginPath:
        applyTransform();
        s_.beginPath();
        break;
    case emrEndPath:
        s_.endPath();
        break;
    case emrCloseFigure:
        s_.closeFigure();
        break;
    case emrAbortPath:
        s_.abortPath();
        break;
    case emrFillPath:
        applyTransform();
        s_.fillPath();
        break;
    case emrStrokePath:
        applyTransform();
        s_.strokePath();
        break;
    case emrStrokeAndFillPath:
        applyTransform();
        s_.strokeAndFillPath();
        break;
    case emrSelectClipPath:
        if (need(Value::kFixedSize)) {
            applyTransform();
            const gdi::ClipCombine combine = clipCombineFromRegionMode(r.u32(Value::value));
            // Replacing the clip means returning to the starting clip and intersecting the path
            // with it; a plain copy could let the picture draw outside its area.
            if (combine == gdi::ClipCombine::Copy) {
                resetClip();
                s_.selectClipPath(gdi::ClipCombine::And);
            } else {
                s_.selectClipPath(combine);
            }
        }
        break;
    case emrExtSelectClipRgn:
        selectClipRegion(r);
        break;
    case emrFillRgn: {
        using F = emf::FillRgn;
        if (need(F::kFixedSize)) {
            PictureObject* o = objects_.find(r.u32(F::ihBrush));
            // The index comes from the file and may be missing or name a pen or font, so the kind
            // is checked before the brush is used.
            if (o != nullptr && o->kind == PictureObject::Kind::Brush) {
                fillRegion(r, F::rgnData, F::cbRgnData, &o->brush);
            }
        }
        break;
    }
    case emrPaintRgn: {
        using F = emf::PaintRgn;
        if (need(F::kFixedSize)) {
            fillRegion(r, F::rgnData, F::cbRgnData, nullptr);
        }
        break;
    }
    case emrExtTextOutA:
    case emrExtTextOutW:
        text(r, type == emrExtTextOutW);
        break;
    case emrStretchDiBits:
        stretchDib(r);
        break;
    case emrSetDiBitsToDevice:
        dibitsToDevice(r);
        break;
    case emrBitBlt:
    case emrStretchBlt:
        blt(r, type == emrStretchBlt);
        break;
    case emrAlphaBlend:
    case emrTransparentBlt:
        alphaBlend(r, type == emrTransparentBlt);
        break;
    default:
        // Comments (and the EMF+ records inside them), palettes, colour management and the
        // rest draw nothing here: the picture's EMF records carry the drawing.
        break;
    }
}

// Draws one run of points. The type has already been reduced to its 32-bit form, and polylineTo is
// the case left for the default branch.
void EmfPlayer::poly(std::uint32_t type, const ByteView& r, bool small) {
    using F = emf::PolyRecord;
    if (r.size() < F::kFixedSize) {
        return;
    }
    const std::vector<gdi::Point> points = pointsAt(r, F::aptl, r.u32(F::cptl), small, limit());
    if (points.empty()) {
        return;
    }
    applyTransform();
    switch (type) {
    case emrPolyBezier:
        s_.polyBezier(points);
        break;
    case emrPolygon:
        s_.polygon(points);
        break;
    case emrPolyline:
        s_.polyline(points);
        break;
    case emrPolyBezierTo:
        s_.polyBezierTo(points);
        break;
    default:
        s_.polylineTo(points);
        break;
    }
}

void EmfPlayer::polyPoly(std::uint32_t type, const ByteView& r, bool small) {
    using F = emf::PolyPolyRecord;
    if (r.size() < F::kFixedSize) {
        return;
    }
    const std::uint32_t polys = r.u32(F::nPolys);
    const std::uint32_t count = r.u32(F::cptl);
    // Checked before the vector of counts is allocated, so its size is bounded by the length of
    // the record.
    if (polys > (r.size() - F::aPolyCounts) / F::kPolyCount) {
        return;
    }
    std::vector<int> counts(polys);
    // Summed in 64 bits so that counts which would wrap a 32-bit total cannot happen to match the
    // record's point count.
    std::uint64_t sum = 0;
    for (std::uint32_t i = 0; i < polys; ++i) {
        const std::uint32_t c = r.u32(F::aPolyCounts + F::kPolyCount * std::size_t{i});
        sum += c;
        counts[i] = static_cast<int>(std::min<std::uint32_t>(c, 0x7FFFFFFF));
    }
    // The surface splits one point list by these counts, so they must add up exactly: counts of 3
    // and 4 need 7 points.
    if (sum != count) {
        return;
    }
    const std::vector<gdi::Point> points =
        pointsAt(r, F::aPolyCounts + F::kPolyCount * std::size_t{polys}, count, small, limit());
    // pointsAt returns an empty list when the points do not fit, which shows up here as a size
    // mismatch.
    if (points.size() != count || count == 0) {
        return;
    }
    applyTransform();
    if (type == emrPolyPolygon) {
        s_.polyPolygon(points, counts);
    } else {
        s_.polyPolyline(points, counts);
    }
}

// Replays a list of points, each with a type byte that says how to reach it. The type bytes follow
// directly after the points, so their position depends on the point size.
void EmfPlayer::polyDraw(const ByteView& r, bool small) {
    using F = emf::PolyRecord;
    if (r.size() < F::kFixedSize) {
        return;
    }
    const std::uint32_t count = r.u32(F::cptl);
    const std::size_t each = small ? emf::kPointS : emf::kPointL;
    const std::vector<gdi::Point> points = pointsAt(r, F::aptl, count, small, limit());
    const std::size_t typesAt = F::aptl + points.size() * each;
    if (points.size() != count || !r.contains(typesAt, count)) {
        return;
    }
    applyTransform();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::uint8_t t = r.u8(typesAt + i);
        // Bits 1 and 2 select the action: 6 moves, 2 draws a line, 4 starts a curve. Bit 0 is
        // tested separately below and closes the figure.
        switch (t & 6) {
        case 6:
            s_.moveTo(points[i]);
            break;
        case 2:
            s_.lineTo(points[i]);
            break;
        case 4:
            // A curve takes three points at once, and fewer than three at the end of the list draw
            // nothing. Advancing by 2 makes the closing test read the third point's byte: with
            // types 6, 4, 4, 5 the curve uses points 1 to 3 and the 5 closes the figure.
            if (i + 2 < points.size()) {
                s_.polyBezierTo(std::span(points).subspan(i, 3));
                i += 2;
            }
            break;
        default:
            break;
        }
        if ((r.u8(typesAt + std::min(i, points.size() - 1)) & 1) != 0) {
            s_.closeFigure();
        }
    }
}

/// The point where the ray from the box's centre through `p` meets the ellipse in the box.
gdi::Point onEllipse(const gdi::Rect& box, gdi::Point p) {
    const double cx = (box.left + box.right) / 2.0;
    const double cy = (box.top + box.bottom) / 2.0;
    const double rx = std::abs(box.right - box.left) / 2.0;
    const double ry = std::abs(box.bottom - box.top) / 2.0;
    const double a = std::atan2(p.y - cy, p.x - cx);
    return {static_cast<int>(std::lround(cx + rx * std::cos(a))),
            static_cast<int>(std::lround(cy + ry * std::sin(a)))};
}

// Adds an arc to the current line: a line from the current position to the arc's starting point,
// the arc, then a move to its end point so that the next record continues from there.
void EmfPlayer::arcTo(const ByteView& r) {
    using F = emf::ArcRecord;
    if (r.size() < F::kFixedSize) {
        return;
    }
    applyTransform();
    const gdi::Rect box = rectAt(r, F::rclBox, limit());
    const gdi::Point start = pointAt(r, F::ptlStart, limit());
    const gdi::Point end = pointAt(r, F::ptlEnd, limit());
    s_.lineTo(onEllipse(box, start));
    s_.arc(box, start, end);
    s_.moveTo(onEllipse(box, end));
}

// Draws a line to the start of a circular arc and then the arc, from a centre, a radius and two
// angles in degrees. The angles are converted to end points because the surface's arc takes a box
// and points.
void EmfPlayer::angleArc(const ByteView& r) {
    using F = emf::AngleArc;
    if (r.size() < F::kFixedSize) {
        return;
    }
    const gdi::Point centre = pointAt(r, F::ptlCenter, limit());
    const double radius =
        std::min<std::uint32_t>(r.u32(F::nRadius), static_cast<std::uint32_t>(limit()));
    const double startAngle = r.f32(F::eStartAngle);
    const double sweep = r.f32(F::eSweepAngle);
    if (!std::isfinite(startAngle) || !std::isfinite(sweep)) {
        return;
    }
    const double pi = 3.14159265358979323846;
    auto at = [&](double degrees) {
        const double a = degrees * pi / 180;
        return gdi::Point{static_cast<int>(std::lround(centre.x + radius * std::cos(a))),
                          static_cast<int>(std::lround(centre.y - radius * std::sin(a)))};
    };
    const gdi::Point start = at(startAngle);
    const gdi::Point end = at(startAngle + sweep);
    const int rad = static_cast<int>(radius);
    const gdi::Rect box{centre.x - rad, centre.y - rad, centre.x + rad, centre.y + rad};
    applyTransform();
    s_.lineTo(start);
    // The sign of the sweep decides the direction for this arc only, so the direction set by the
    // file is put back afterwards.
    const gdi::ArcDirection before = s_.arcDirection();
    s_.setArcDirection(sweep >= 0 ? gdi::ArcDirection::CounterClockwise
                                  : gdi::ArcDirection::Clockwise);
    // With no sweep both end points coincide, which GDI arcs take as a request for the whole
    // ellipse.
    if (sweep != 0) {
        s_.arc(box, start, end);
    }
    s_.setArcDirection(before);
    s_.moveTo(end);
}

// Draws a string with optional character spacing and an optional rectangle that is filled or used
// for clipping. The string and the spacing array sit at offsets given in the record, and each is
// checked against the record before use.
void EmfPlayer::text(const ByteView& r, bool wide) {
    using F = emf::ExtTextOut;
    if (r.size() < F::kFixedSize) {
        return;
    }
    const gdi::Point origin = pointAt(r, F::ptlReference, limit());
    const std::uint32_t chars = r.u32(F::nChars);
    const std::uint32_t offString = r.u32(F::offString);
    const std::uint32_t options = r.u32(F::fOptions);
    const std::uint32_t offDx = r.u32(F::offDx);
    constexpr std::uint32_t kEtoOpaque = 0x2, kEtoClipped = 0x4, kEtoGlyphIndex = 0x10,
                            kEtoNoRect = 0x100, kEtoPdy = 0x2000;
    const std::size_t unit = wide ? 2 : 1;
    // The count is limited by division first, so the product in the second test cannot overflow.
    if (chars > r.size() / unit || !r.contains(offString, chars * unit)) {
        return;
    }
    if ((options & kEtoGlyphIndex) != 0) {
        return; // glyph numbers of a font we do not have cannot be turned back into text
    }
    std::vector<int> dx;
    // With this option each spacing entry is a pair of x and y values, 8 bytes instead of 4; only
    // the x value is read.
    const std::size_t dxEach = (options & kEtoPdy) != 0 ? 8 : 4;
    // Spacing is optional: if the array is absent or does not fit, dx stays empty and the text is
    // still drawn.
    if (offDx != 0 && chars > 0 && chars <= r.size() / dxEach &&
        r.contains(offDx, chars * dxEach)) {
        dx.resize(chars);
        for (std::size_t i = 0; i < chars; ++i) {
            dx[i] = r.i32(offDx + i * dxEach);
        }
    }
    std::vector<int> advances;
    std::string utf8;
    if (wide) {
        // The conversion takes the spacing along and fills advances, because one UTF-16 unit does
        // not always correspond to one character of the result.
        utf8 = utf16ToUtf8(r.sub(offString, chars * 2), chars, dx, advances);
    } else {
        const auto* bytes = reinterpret_cast<const char*>(r.data() + offString);
        utf8 = ansiToUtf8(std::string_view(bytes, chars));
        advances = dx;
    }
    gdi::TextOutOptions to;
    if ((options & kEtoNoRect) == 0) {
        to.rect = rectAt(r, F::rcl, limit());
        // An empty rectangle switches both options off, as it would otherwise clip away the text
        // or ask for a fill of nothing.
        to.opaque = (options & kEtoOpaque) != 0 && !to.rect.isEmpty();
        to.clipped = (options & kEtoClipped) != 0 && !to.rect.isEmpty();
    }
    // Without text there may still be a background to fill, and some pictures use such a record
    // purely as a rectangle fill.
    if (utf8.empty() && !to.opaque) {
        return;
    }
    to.advances = advances;
    extTextOutUpright(s_, boundedTransform(total()), origin, utf8, to);
    // The helper receives the transform directly and works on the surface outside useTransform, so
    // the cached value is dropped and the next drawing record sets it again.
    appliedValid_ = false;
}

void EmfPlayer::createFont(const ByteView& r) {
    using F = emf::ExtCreateFontIndirectW;
    if (r.size() < F::kFixedSize) {
        return;
    }
    PictureObject o;
    o.kind = PictureObject::Kind::Font;
    gdi::LogFont& f = o.logFont;
    f.height = r.i32(F::lfHeight);
    f.width = r.i32(F::lfWidth);
    f.escapement = r.i32(F::lfEscapement);
    f.weight = r.i32(F::lfWeight);
    f.italic = r.u8(F::lfItalic) != 0;
    f.underline = r.u8(F::lfUnderline) != 0;
    f.strikeOut = r.u8(F::lfStrikeOut) != 0;
    f.charSet = r.u8(F::lfCharSet);
    f.pitch = pitchFromPitchAndFamily(r.u8(F::lfPitchAndFamily));
    std::size_t length = 0;
    // The name ends at its first zero or at the end of the field, so a name that fills the whole
    // field needs no terminator.
    while (length < F::kFaceNameChars && r.u16(F::lfFaceName + 2 * length) != 0) {
        ++length;
    }
    // Receives the advances that the conversion produces; a face name has no use for them.
    std::vector<int> none;
    f.faceName = utf16ToUtf8(r.sub(F::lfFaceName, F::kFaceNameBytes), length, {}, none);
    objects_.put(r.u32(F::ihFont), std::move(o));
}

void EmfPlayer::createPen(const ByteView& r) {
    using F = emf::CreatePen;
    if (r.size() < F::kFixedSize) {
        return;
    }
    PictureObject o;
    o.kind = PictureObject::Kind::Pen;
    // A negative width becomes 0 and a huge one is cut to 1 << 20.
    o.pen = penFromStyle(r.u32(F::lopnStyle), std::clamp(r.i32(F::lopnWidthX), 0, 1 << 20),
                         r.u32(F::lopnColor));
    objects_.put(r.u32(F::ihPen), std::move(o));
}

void EmfPlayer::createExtPen(const ByteView& r) {
    using F = emf::ExtCreatePen;
    if (r.size() < F::kFixedSize) {
        return;
    }
    const std::uint32_t style = r.u32(F::elpPenStyle);
    // These four bits hold the pen's type. Only a geometric pen has a width worth reading: style
    // 0x10200 masks to 0x10000 and keeps its width, while 0x200 masks to 0 and gets width 0.
    const bool geometric = (style & 0xF0000) == 0x10000;
    PictureObject o;
    o.kind = PictureObject::Kind::Pen;
    o.pen = penFromStyle(style, geometric ? std::clamp(r.i32(F::elpWidth), 0, 1 << 20) : 0,
                         r.u32(F::elpColor));
    if (r.u32(F::elpBrushStyle) == 1) {
        o.pen.style = gdi::psClear; // a pen painted with a hollow brush draws nothing
    }
    objects_.put(r.u32(F::ihPen), std::move(o));
}

void EmfPlayer::createPatternBrush(const ByteView& r) {
    using F = emf::PatternBrush;
    if (r.size() < F::kFixedSize) {
        return;
    }
    PictureObject o;
    o.kind = PictureObject::Kind::Brush;
    if (auto image =
            recordDib(r, r.u32(F::offBmi), r.u32(F::cbBmi), r.u32(F::offBits), r.u32(F::cbBits))) {
        o.brush.pattern = std::make_shared<const gdi::Image32>(std::move(*image));
    }
    // Stored even when the bitmap could not be decoded, so the index names a brush, without a
    // pattern, instead of being left empty.
    objects_.put(r.u32(F::ihBrush), std::move(o));
}

// Makes a stock or created object current on the surface. An unknown index of either sort changes
// nothing.
void EmfPlayer::select(std::uint32_t index) {
    if ((index & kStockObjectFlag) != 0) {
        // Clearing the flag leaves the position in stock_: 0x80000005 becomes 5.
        const std::uint32_t stock = index & ~kStockObjectFlag;
        if (stock < stock_.size()) {
            selectPictureObject(s_, stock_[stock], state_.rop2, total());
        }
        return;
    }
    if (PictureObject* o = objects_.find(index)) {
        applyTransform(); // fonts are realised for the transform they will be drawn with
        selectPictureObject(s_, *o, state_.rop2, total());
    }
}

void EmfPlayer::modifyWorld(const ByteView& r) {
    using F = emf::ModifyWorldTransform;
    if (r.size() < F::kFixedSize) {
        return;
    }
    const gdi::Transform x = transformAt(r, F::xform);
    switch (r.u32(F::iMode)) {
    case 1:
        state_.world = {};
        break;
    case 2:
        // Modes 2 and 3 differ only in order. Here the new matrix acts before the existing world
        // matrix; in mode 3 it acts after it.
        state_.world = x * state_.world;
        break;
    case 3:
        state_.world = state_.world * x;
        break;
    case 4:
        state_.world = x;
        break;
    default:
        break;
    }
}

// Reads the rectangles of a region as device boxes, or none when the header or the count does not
// fit. The caller must already have checked that size bytes at the given offset lie inside the
// record.
std::vector<gdi::Rect> EmfPlayer::regionRects(const ByteView& r, std::size_t at,
                                              std::size_t size) const {
    using F = emf::RgnDataHeader;
    const ByteView data = r.sub(at, size);
    const std::uint32_t headerSize = data.u32(F::dwSize);
    const std::uint32_t count = data.u32(F::nCount);
    // The rectangles begin where the header says it ends, so its size is validated before it is
    // subtracted; otherwise the unsigned difference could wrap.
    if (headerSize < F::kFixedSize || headerSize > data.size() ||
        count > (data.size() - headerSize) / emf::kRectL) {
        return {};
    }
    std::vector<gdi::Rect> rects;
    rects.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        rects.push_back(
            deviceBounds(base_, rectAt(data, headerSize + emf::kRectL * std::size_t{i})));
    }
    return rects;
}

void EmfPlayer::selectClipRegion(const ByteView& r) {
    using F = emf::ExtSelectClipRgn;
    if (r.size() < F::kFixedSize) {
        return;
    }
    const std::uint32_t size = r.u32(F::cbRgnData);
    const gdi::ClipCombine combine = clipCombineFromRegionMode(r.u32(F::iMode));
    // A copy without region data is the file's way of removing its clip, which here means going
    // back to the starting clip.
    if (combine == gdi::ClipCombine::Copy && size == 0) {
        resetClip();
        return;
    }
    if (!r.contains(F::rgnData, size)) {
        return;
    }
    const std::vector<gdi::Rect> rects = regionRects(r, F::rgnData, size);
    if (combine == gdi::ClipCombine::Copy) {
        // As with clip paths, a replacement is intersected with the starting clip so that it
        // cannot reach beyond it.
        resetClip();
        s_.setClipRects(rects, gdi::ClipCombine::And);
    } else {
        s_.setClipRects(rects, combine);
    }
}

// Fills a region with the given brush, or with the current one when brush is null. The surface's
// brush is the same afterwards as before.
void EmfPlayer::fillRegion(const ByteView& r, std::size_t dataAt, std::size_t sizeAt,
                           const gdi::Brush* brush) {
    const std::uint32_t size = r.u32(sizeAt);
    if (!r.contains(dataAt, size)) {
        return;
    }
    const std::vector<gdi::Rect> rects = regionRects(r, dataAt, size);
    const gdi::Brush before = s_.brush();
    if (brush != nullptr) {
        s_.setBrush(*brush);
    }
    // The rectangles are already in device coordinates, so the picture's transform must not act on
    // them again. Going through useTransform records the change, and the next applyTransform puts
    // the picture's transform back.
    useTransform({});
    for (const gdi::Rect& rect : rects) {
        s_.fillRect(rect);
    }
    s_.setBrush(before);
}

void EmfPlayer::stretchDib(const ByteView& r) {
    using F = emf::StretchDiBits;
    if (r.size() < F::kFixedSize) {
        return;
    }
    const gdi::Rect dest =
        sizedRect(r.i32(F::xDest), r.i32(F::yDest), r.i32(F::cxDest), r.i32(F::cyDest), limit());
    const std::uint32_t rop = r.u32(F::dwRop);
    applyTransform();
    const auto image = recordDib(r, r.u32(F::offBmiSrc), r.u32(F::cbBmiSrc), r.u32(F::offBitsSrc),
                                 r.u32(F::cbBitsSrc));
    if (!image) {
        // A record without a bitmap is a pure pattern operation. If a bitmap is present but cannot
        // be decoded, nothing is drawn.
        if (r.u32(F::cbBmiSrc) == 0) {
            s_.patBlt(dest, rop);
        }
        return;
    }
    // Widened to 64 bits so that the subtraction below cannot overflow with extreme values from
    // the file.
    const std::int64_t xSrc = r.i32(F::xSrc), ySrc = r.i32(F::ySrc), cxSrc = r.i32(F::cxSrc),
                       cySrc = r.i32(F::cySrc);
    const std::int64_t top =
        dibIsBottomUp(r, r.u32(F::offBmiSrc)) ? image->height - ySrc - cySrc : ySrc;
    s_.stretchBlt(dest, *image, sizedRect(xSrc, top, cxSrc, cySrc, 1 << 30), rop);
}

void EmfPlayer::dibitsToDevice(const ByteView& r) {
    using F = emf::SetDiBitsToDevice;
    using Bih = emf::BitmapInfoHeader;
    if (r.size() < F::kFixedSize) {
        return;
    }
    const std::uint32_t offBmi = r.u32(F::offBmiSrc), cbBmi = r.u32(F::cbBmiSrc);
    // The minimum size guarantees that the height field lies inside the copied header, which may
    // be rewritten below.
    if (cbBmi < Bih::kInfoHeaderSize || !r.contains(offBmi, cbBmi)) {
        return;
    }
    // The bits may hold only some scan lines: describe exactly those to the decoder.
    std::vector<std::uint8_t> info(r.data() + offBmi, r.data() + offBmi + cbBmi);
    const std::uint32_t scans = r.u32(F::cScans);
    const std::int32_t height = r.i32(offBmi + Bih::biHeight);
    // Only a header of the long form has its height at this offset, and a record that carries all
    // its lines needs no change.
    if (r.u32(offBmi + Bih::biSize) >= Bih::kInfoHeaderSize && scans > 0 &&
        scans < static_cast<std::uint32_t>(std::abs(height))) {
        const std::int32_t patched =
            height < 0 ? -static_cast<std::int32_t>(scans) : static_cast<std::int32_t>(scans);
        for (int i = 0; i < 4; ++i) {
            // Written byte by byte, lowest first, as the file format stores it, whatever the byte
            // order of the machine.
            info[Bih::biHeight + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(patched >> (8 * i));
        }
    }
    if (!r.contains(r.u32(F::offBitsSrc), r.u32(F::cbBitsSrc))) {
        return;
    }
    const QImage decoded = decodeDib(info, r.sub(r.u32(F::offBitsSrc), r.u32(F::cbBitsSrc)).span());
    if (decoded.isNull()) {
        return;
    }
    const gdi::Image32 image = toImage32(decoded);
    const std::int64_t x = r.i32(F::xDest), y = r.i32(F::yDest), xSrc = r.i32(F::xSrc),
                       ySrc = r.i32(F::ySrc);
    const std::int64_t cx = r.i32(F::cxSrc), cy = r.i32(F::cySrc);
    const std::int64_t start = r.u32(F::iStartScan);
    const std::int64_t top = height > 0 ? image.height - (ySrc - start) - cy : ySrc - start;
    applyTransform();
    s_.stretchBlt(sizedRect(x, y, cx, cy, limit()), image, sizedRect(xSrc, top, cx, cy, 1 << 30),
                  gdi::SRCCOPY);
}

// Handles both block transfer records through one layout. The shorter one has no source size, so
// those two fields are read only when stretch is set.
void EmfPlayer::blt(const ByteView& r, bool stretch) {
    using F = emf::StretchBlt;
    if (r.size() < (stretch ? emf::StretchBlt::kFixedSize : emf::BitBlt::kFixedSize)) {
        return;
    }
    const gdi::Rect dest =
        sizedRect(r.i32(F::xDest), r.i32(F::yDest), r.i32(F::cxDest), r.i32(F::cyDest), limit());
    const std::int64_t cx = r.i32(F::cxDest), cy = r.i32(F::cyDest);
    const std::uint32_t rop = r.u32(F::dwRop);
    applyTransform();
    // Without a source bitmap the operation can involve only the brush and the destination.
    if (r.u32(F::cbBmiSrc) == 0) {
        s_.patBlt(dest, rop);
        return;
    }
    const auto image = recordDib(r, r.u32(F::offBmiSrc), r.u32(F::cbBmiSrc), r.u32(F::offBitsSrc),
                                 r.u32(F::cbBitsSrc));
    if (!image) {
        return;
    }
    // An unstretched transfer takes as many source pixels as the destination has units.
    const std::int64_t cxSrc = stretch ? r.i32(F::cxSrc) : cx;
    const std::int64_t cySrc = stretch ? r.i32(F::cySrc) : cy;
    s_.stretchBlt(dest, *image, sizedRect(r.i32(F::xSrc), r.i32(F::ySrc), cxSrc, cySrc, 1 << 30),
                  rop);
}

// Draws a bitmap with blending or with one colour left out. The same field holds the blend
// settings in the first case and the transparent colour in the second.
void EmfPlayer::alphaBlend(const ByteView& r, bool transparent) {
    using F = emf::AlphaBlend;
    if (r.size() < F::kFixedSize) {
        return;
    }
    const std::uint32_t blend = r.u32(F::dwBlendOrColor);
    // The top byte of the blend settings holds the alpha format, and its lowest bit says that the
    // pixels carry alpha. A value of 0x01800000 means pixel alpha together with an overall opacity
    // of 128.
    const bool sourceAlpha = !transparent && ((blend >> 24) & 1) != 0;
    auto image = recordDib(r, r.u32(F::offBmiSrc), r.u32(F::cbBmiSrc), r.u32(F::offBitsSrc),
                           r.u32(F::cbBitsSrc), sourceAlpha);
    if (!image) {
        return;
    }
    if (sourceAlpha) {
        // The source is premultiplied; the surface blends straight colours.
        for (gdi::Argb& p : image->pixels) {
            const unsigned a = p >> 24;
            // Alpha 0 would divide by zero, and alpha 255 leaves the colours as they are.
            if (a != 0 && a != 255) {
                auto un = [a](unsigned c) {
                    // Division undoes the premultiplication: a component of 64 at alpha 128
                    // becomes 127. The cap handles components larger than their alpha, which would
                    // otherwise spill into the neighbouring channel.
                    return std::min(255u, c * 255 / a);
                };
                p = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) |
                    un(p & 0xFF);
            }
        }
    } else if (transparent) {
        const gdi::Argb key = gdi::argbFromColor(blend & 0xFFFFFF);
        for (gdi::Argb& p : image->pixels) {
            // Alpha is forced to 255 before comparing, so whatever the file left in the unused
            // byte does not prevent a match. Matching pixels become fully transparent and all
            // others opaque.
            p = (p | 0xFF000000u) == key ? 0u : (p | 0xFF000000u);
        }
    }
    const int opacity = transparent ? 255 : static_cast<int>((blend >> 16) & 0xFF);
    applyTransform();
    s_.alphaBlend(
        sizedRect(r.i32(F::xDest), r.i32(F::yDest), r.i32(F::cxDest), r.i32(F::cyDest), limit()),
        *image,
        sizedRect(r.i32(F::xSrc), r.i32(F::ySrc), r.i32(F::cxSrc), r.i32(F::cySrc), 1 << 30),
        opacity);
}

} // namespace

// Gives the picture's frame in pixels of the reference device, or the drawing bounds when the
// frame or the device size is unusable. If neither is usable the box stays as constructed.
EmfHeader::Box EmfHeader::frameInPixels() const {
    Box box;
    if (frame.right > frame.left && frame.bottom > frame.top && millimetres.cx > 0 &&
        millimetres.cy > 0 && device.cx > 0 && device.cy > 0) {
        // The frame is in hundredths of a millimetre. A device of 1920 pixels over 480 mm gives
        // 0.04, so a frame 5000 units wide, or 50 mm, covers 200 pixels.
        const double kx = double(device.cx) / (millimetres.cx * 100.0);
        const double ky = double(device.cy) / (millimetres.cy * 100.0);
        // Converted to double before subtracting, as the difference of two extreme coordinates
        // does not fit an int.
        box = {frame.left * kx, frame.top * ky, (double(frame.right) - frame.left) * kx,
               (double(frame.bottom) - frame.top) * ky};
    } else if (bounds.right > bounds.left && bounds.bottom > bounds.top) {
        box = {double(bounds.left), double(bounds.top), double(bounds.right) - bounds.left,
               double(bounds.bottom) - bounds.top};
    }
    return box;
}

gdi::Size EmfHeader::naturalSize() const {
    // The frame's physical size on a 96-dpi screen; without a frame, the bounds in pixels of
    // the reference device.
    auto whole = [](double v) {
        // The clamp comes before rounding, so the result always fits an int and is never negative.
        return static_cast<int>(std::lround(std::clamp(v, 0.0, 1e6)));
    };
    if (frame.right > frame.left && frame.bottom > frame.top) {
        // An inch is 2540 hundredths of a millimetre, so a frame 2540 units wide comes out as 96
        // pixels. The size of the reference device is not used here.
        constexpr double kPixelsPerHundredthMm = 96 / 2540.0;
        return {whole((double(frame.right) - frame.left) * kPixelsPerHundredthMm),
                whole((double(frame.bottom) - frame.top) * kPixelsPerHundredthMm)};
    }
    const Box box = frameInPixels();
    return {whole(box.width), whole(box.height)};
}

// Reads the header record at the start of the file and returns nothing unless type, size and
// signature all match. It runs before playback, which depends on the header size stored here to
// find the first record.
std::optional<EmfHeader> readEmfHeader(const ByteView& file) {
    constexpr std::uint32_t kSignature = 0x464D4520; // " EMF"
    using F = emf::Header;
    const std::uint32_t size = file.u32(emf::Record::nSize);
    // The size test precedes the signature test, so the signature is read only once the whole
    // header is known to be present.
    if (file.u32(emf::Record::iType) != emrHeader || size < F::kFixedSize ||
        !file.contains(0, size) || file.u32(F::dSignature) != kSignature) {
        return std::nullopt;
    }
    EmfHeader h;
    h.bounds = rectAt(file, F::rclBounds);
    h.frame = rectAt(file, F::rclFrame);
    h.handles = file.u16(F::nHandles);
    using Size = emf::SizeLFields;
    const std::size_t device = F::szlDevice;
    const std::size_t millimetres = F::szlMillimeters;
    h.device = {file.i32(device + Size::cx), file.i32(device + Size::cy)};
    h.millimetres = {file.i32(millimetres + Size::cx), file.i32(millimetres + Size::cy)};
    h.headerSize = size;
    return h;
}

// Plays the whole picture before returning. The header must come from the same file, since its
// size is used as the offset of the first record.
void playEmf(gdi::Surface& surface, const ByteView& file, const EmfHeader& header,
             const gdi::Rect& dest) {
    EmfPlayer(surface, file, header, dest).play();
}

} // namespace platform
