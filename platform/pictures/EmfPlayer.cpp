/*
 * Draws an enhanced metafile onto a surface by replaying its records in file order. readEmfHeader
 * checks the first record and has to succeed before playEmf, which builds an EmfPlayer and runs
 * it; the player finds the handler for a record type in EmfRecordTable. The handlers share the
 * mapping state, the object table and a cached surface transform: state records change them, and
 * drawing records compose the current transform, give it to the surface and draw with clamped
 * coordinates. A record whose counts do not fit is skipped, while a broken record size ends the
 * replay.
 */
#include "platform/pictures/EmfPlayer.h"

#include "platform/core/TextCodec.h"
#include "platform/gdi/Surface.h"
#include "platform/pictures/Dib.h"
#include "platform/pictures/EmfLayout.h"
#include "platform/pictures/EmfRecords.h"
#include "platform/pictures/PlayerSupport.h"
#include "platform/pictures/RecordTable.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

namespace {

// An object index with this top bit set names a predefined stock object instead of a slot filled
// by the file: 0x80000005 is stock object 5.
constexpr std::uint32_t kStockObjectFlag = 0x80000000u;

/// Coordinates from the file, clamped to what the current transform keeps on the device.
gdi::Rect rectAt(const ByteView& r, std::size_t at, int limit = 1 << 30) {
    using F = emf::RectLFields;
    return {clampCoordinate(r.i32(at + F::left), limit), clampCoordinate(r.i32(at + F::top), limit),
            clampCoordinate(r.i32(at + F::right), limit),
            clampCoordinate(r.i32(at + F::bottom), limit)};
}

gdi::Point pointAt(const ByteView& r, std::size_t at, int limit) {
    using F = emf::PointLFields;
    return {clampCoordinate(r.i32(at + F::x), limit), clampCoordinate(r.i32(at + F::y), limit)};
}

/// Reads `count` points of `pointSize` bytes (kPointL: 32-bit, kPointS: 16-bit coordinates) at
/// `at`; empty when they do not fit the record, so that the count is checked before anything is
/// allocated.
std::vector<gdi::Point> pointsAt(const ByteView& r, std::size_t at, std::uint64_t count,
                                 std::size_t pointSize, int limit) {
    // The first test keeps the subtraction from wrapping, and dividing instead of multiplying
    // keeps a huge count from overflowing. A 40-byte record with 4-byte points from offset 28
    // holds (40 - 28) / 4 = 3, so a count of 4 gives nothing.
    if (at > r.size() || count > (r.size() - at) / pointSize) {
        return {};
    }
    using S = emf::PointSFields;
    std::vector<gdi::Point> points(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::size_t p = at + i * pointSize;
        points[i] = pointSize == emf::kPointS ? gdi::Point{clampCoordinate(r.i16(p + S::x), limit),
                                                           clampCoordinate(r.i16(p + S::y), limit)}
                                              : pointAt(r, p, limit);
    }
    return points;
}

// The part of the drawing state the player keeps itself, because transforms are composed from it.
// The defaults, map mode 1 with unit extents and no offsets, leave coordinates unchanged.
struct DcState {
    std::uint32_t mapMode = 1;
    double windowOrgX = 0, windowOrgY = 0, windowExtX = 1, windowExtY = 1;
    double viewportOrgX = 0, viewportOrgY = 0, viewportExtX = 1, viewportExtY = 1;
    gdi::Transform world;
    gdi::TPenMode rop2 = gdi::pmCopy;
};

gdi::Transform transformAt(const ByteView& r, std::size_t at) {
    using F = emf::XFormFields;
    gdi::Transform t{r.f32(at + F::eM11), r.f32(at + F::eM12), r.f32(at + F::eM21),
                     r.f32(at + F::eM22), r.f32(at + F::eDx),  r.f32(at + F::eDy)};
    const double values[] = {t.m11, t.m12, t.m21, t.m22, t.dx, t.dy};
    for (double v : values) {
        // NaN would slip through the size test, since comparing it gives false, so finiteness is
        // tested separately. One bad value discards the whole matrix and gives the identity.
        if (!std::isfinite(v) || std::abs(v) > 1e9) {
            return {}; // a wild matrix would send everything out of reach; ignore it
        }
    }
    return t;
}

/// The surface calls that tell the handlers of a family apart.
using PointsCall = void (gdi::Surface::*)(std::span<const gdi::Point>);
using PolyPointsCall = void (gdi::Surface::*)(std::span<const gdi::Point>, std::span<const int>);
using BoxCall = void (gdi::Surface::*)(const gdi::Rect&);
using PlainCall = void (gdi::Surface::*)();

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

// Replays one picture once: play() changes the mapping state and the objects as it goes and does
// not reset them. The surface and the bytes of the file are not owned and have to outlive it.
class EmfPlayer {
public:
    EmfPlayer(gdi::Surface& surface, const ByteView& file, const EmfHeader& header,
              const gdi::Rect& dest);
    void play();

private:
    friend struct EmfRecordTable;

    // Composes the way from record coordinates to device pixels: the world transform first, then
    // the page mapping, then `base_`, which fits the picture into the destination. It is worked
    // out afresh on each call, so a handler that changes `state_` needs no further step.
    gdi::Transform total() const {
        const DcState& d = state_;
        double sx = 1, sy = 1;
        // Pixels per millimetre of the recording device, or 96 dpi when the header has no usable
        // size. A device 1920 pixels and 480 mm wide gives 4.
        const double pxPerMmX = header_.millimetres.cx > 0 && header_.device.cx > 0
                                    ? double(header_.device.cx) / header_.millimetres.cx
                                    : 96 / 25.4;
        const double pxPerMmY = header_.millimetres.cy > 0 && header_.device.cy > 0
                                    ? double(header_.device.cy) / header_.millimetres.cy
                                    : 96 / 25.4;
        // Metric modes count y upwards while device rows count down, hence the minus. At 4 pixels
        // per millimetre and 0.1 mm per unit, (100, 100) becomes (40, -40).
        auto metric = [&](double mmPerUnit) {
            sx = mmPerUnit * pxPerMmX;
            sy = -mmPerUnit * pxPerMmY;
        };
        // The map modes of the Windows GDI: 2 and 3 are tenths and hundredths of a millimetre, 4
        // and 5 hundredths and thousandths of an inch, 6 is 1/1440 inch, and 7 and 8 scale by the
        // extents. Mode 1 takes the default, one pixel per unit.
        switch (d.mapMode) {
        case 2:
            metric(0.1);
            break;
        case 3:
            metric(0.01);
            break;
        case 4:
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
            sx = d.windowExtX != 0 ? d.viewportExtX / d.windowExtX : 1;
            sy = d.windowExtY != 0 ? d.viewportExtY / d.windowExtY : 1;
            // Mode 7 scales both axes alike: the smaller magnitude wins and each axis keeps its
            // sign. Window extents of 100 by 100 and viewport extents of 200 by -300 give 2 and
            // -3, which become 2 and -2.
            if (d.mapMode == 7) {
                const double m = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(m, sx);
                sy = std::copysign(m, sy);
            }
            break;
        default:
            break;
        }
        // The offsets bring the window origin onto the viewport origin: with window origin 10,
        // scale 2 and viewport origin 5 the offset is -15, so x = 10 goes to 20 - 15 = 5.
        const gdi::Transform page{
            sx, 0, 0, sy, d.viewportOrgX - d.windowOrgX * sx, d.viewportOrgY - d.windowOrgY * sy};
        return d.world * page * base_;
    }

    int limit() const { return coordinateLimit(total()); }

    void applyTransform() { useTransform(total()); }

    // Skips the surface call when this transform is already set. The comparison uses the matrix
    // before bounding. Code that changes the surface's transform in another way must clear
    // `appliedValid_`, or the next drawing may run under a stale matrix.
    void useTransform(const gdi::Transform& t) {
        if (!appliedValid_ || !(applied_ == t)) {
            s_.setWorldTransform(boundedTransform(t));
            applied_ = t;
            appliedValid_ = true;
        }
    }

    // Goes back to the clip in force when the replay began, so that a picture removing its own
    // clip still cannot draw outside the area it was given. Only when there was none is the clip
    // dropped altogether.
    void resetClip() {
        if (initialClip_) {
            s_.setClipRects(*initialClip_, gdi::ClipCombine::Copy);
        } else {
            s_.resetClip();
        }
    }

    // Stock objects and the file's own objects come from different tables. In both, an index that
    // leads nowhere leaves the earlier selection in place.
    void select(std::uint32_t index) {
        if ((index & kStockObjectFlag) != 0) {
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

    // Turns region data into rectangles in device pixels. Only `base_` is applied: the data is
    // taken as pixels of the recording device, so the world and page mapping play no part.
    std::vector<gdi::Rect> regionRects(const ByteView& r, std::size_t at, std::size_t size) const {
        using F = emf::RgnDataHeader;
        const ByteView data = r.sub(at, size);
        const std::uint32_t headerSize = data.u32(F::dwSize);
        const std::uint32_t count = data.u32(F::nCount);
        // Data that does not fit the record is an empty view here, reads as 0 and fails the first
        // test. The second keeps the subtraction from wrapping, and the third bounds the count
        // before memory is reserved: 80 bytes with a 32-byte header hold at most 48 / 16 = 3
        // rectangles.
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

    // A null `brush` fills with the one selected now. The rectangles are already in device pixels,
    // so the fill runs under the identity transform; the next drawing handler sets its own again.
    // The selected brush is put back at the end.
    void fillRegion(const ByteView& r, std::size_t dataAt, std::size_t sizeAt,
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
        useTransform({});
        for (const gdi::Rect& rect : rects) {
            s_.fillRect(rect);
        }
        s_.setBrush(before);
    }

    // The handlers: one a record type, or one a family that shares the body, told apart by its
    // template arguments. Each is called only with a record that holds the fixed part of its
    // layout.

    template <PointsCall draw, std::size_t pointSize>
    void poly(const ByteView& r) {
        using F = emf::PolyRecord;
        const std::vector<gdi::Point> points =
            pointsAt(r, F::aptl, r.u32(F::cptl), pointSize, limit());
        if (points.empty()) {
            return;
        }
        applyTransform();
        (s_.*draw)(points);
    }

    // Draws several figures from one point list. The counts must fit the record, add up to its
    // total and be matched by that many points before the surface is called.
    template <PolyPointsCall draw, std::size_t pointSize>
    void polyPoly(const ByteView& r) {
        using F = emf::PolyPolyRecord;
        const std::uint32_t polys = r.u32(F::nPolys);
        const std::uint32_t count = r.u32(F::cptl);
        if (polys > (r.size() - F::aPolyCounts) / F::kPolyCount) {
            return;
        }
        std::vector<int> counts(polys);
        // In 64 bits, because 32-bit counts could wrap round to a sum that matches the total by
        // accident.
        std::uint64_t sum = 0;
        for (std::uint32_t i = 0; i < polys; ++i) {
            const std::uint32_t c = r.u32(F::aPolyCounts + F::kPolyCount * std::size_t{i});
            sum += c;
            counts[i] = static_cast<int>(std::min<std::uint32_t>(c, 0x7FFFFFFF));
        }
        if (sum != count) {
            return;
        }
        const std::vector<gdi::Point> points = pointsAt(
            r, F::aPolyCounts + F::kPolyCount * std::size_t{polys}, count, pointSize, limit());
        if (points.size() != count || count == 0) {
            return;
        }
        applyTransform();
        (s_.*draw)(points, counts);
    }

    // Walks the points and their type bytes in parallel. The lowest bit closes the figure; the
    // next two give the kind. The bytes 6, 4, 4, 5 move to point 0, draw one curve with points 1
    // to 3 and close the figure, as 5 is the curve's 4 plus the closing bit.
    template <std::size_t pointSize>
    void polyDraw(const ByteView& r) {
        using F = emf::PolyRecord;
        constexpr std::uint8_t kCloseFigure = 0x1, kKind = 0x6, kLineTo = 0x2, kBezierTo = 0x4,
                               kMoveTo = 0x6;
        const std::uint32_t count = r.u32(F::cptl);
        const std::vector<gdi::Point> points = pointsAt(r, F::aptl, count, pointSize, limit());
        const std::size_t typesAt = F::aptl + points.size() * pointSize;
        if (points.size() != count || !r.contains(typesAt, count)) {
            return;
        }
        applyTransform();
        for (std::size_t i = 0; i < points.size(); ++i) {
            switch (r.u8(typesAt + i) & kKind) {
            case kMoveTo:
                s_.moveTo(points[i]);
                break;
            case kLineTo:
                s_.lineTo(points[i]);
                break;
            case kBezierTo:
                // A curve takes three points at once; a rest of one or two draws nothing.
                if (i + 2 < points.size()) {
                    s_.polyBezierTo(std::span(points).subspan(i, 3));
                    i += 2;
                }
                break;
            default:
                break;
            }
            // After a curve `i` already stands on its third point, whose byte holds the closing
            // bit.
            if ((r.u8(typesAt + std::min(i, points.size() - 1)) & kCloseFigure) != 0) {
                s_.closeFigure();
            }
        }
    }

    // Serves the origin and extent records, the member pointers choosing the pair. The surface is
    // not touched: the new mapping reaches it with the next drawing record, through total().
    template <double DcState::*x, double DcState::*y>
    void setPair(const ByteView& r) {
        using F = emf::PointRecord;
        state_.*x = r.i32(F::x);
        state_.*y = r.i32(F::y);
    }

    // A zero denominator on either axis leaves both extents alone. The arithmetic is in floating
    // point, so an extent of 5 scaled by 1/2 becomes 2.5.
    template <double DcState::*x, double DcState::*y>
    void scaleExtent(const ByteView& r) {
        using F = emf::ScaleExtEx;
        if (r.i32(F::xDenom) != 0 && r.i32(F::yDenom) != 0) {
            state_.*x = state_.*x * r.i32(F::xNum) / r.i32(F::xDenom);
            state_.*y = state_.*y * r.i32(F::yNum) / r.i32(F::yDenom);
        }
    }

    void setMapMode(const ByteView& r) {
        const std::uint32_t mode = r.u32(emf::ValueRecord::value);
        if (mode >= 1 && mode <= 8) {
            state_.mapMode = mode;
        }
    }

    void setWorldTransform(const ByteView& r) {
        state_.world = transformAt(r, emf::SetWorldTransform::xform);
    }

    // Mode 1 resets the world transform, 2 puts the new matrix before it, 3 after it, and 4
    // replaces it. The left factor is applied first, as in total(), so 2 and 3 differ. A matrix
    // refused by transformAt arrives as the identity and changes nothing in those two.
    void modifyWorldTransform(const ByteView& r) {
        using F = emf::ModifyWorldTransform;
        const gdi::Transform x = transformAt(r, F::xform);
        switch (r.u32(F::iMode)) {
        case 1:
            state_.world = {};
            break;
        case 2:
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

    template <SurfaceSetting set>
    void setting(const ByteView& r) {
        set(s_, r.u32(emf::ValueRecord::value));
    }

    void moveTo(const ByteView& r) {
        applyTransform();
        s_.moveTo(pointAt(r, emf::PointRecord::x, limit()));
    }

    void lineTo(const ByteView& r) {
        applyTransform();
        s_.lineTo(pointAt(r, emf::PointRecord::x, limit()));
    }

    template <BoxCall clip>
    void clipRect(const ByteView& r) {
        (s_.*clip)(deviceBounds(total(), rectAt(r, emf::RectRecord::rect, limit())));
    }

    // Surface state and mapping state are saved together, so that a restore brings back both from
    // the same moment.
    void saveDc(const ByteView& /*r*/) { saved_.save(s_, state_); }

    void restoreDc(const ByteView& r) {
        // The surface may have got another transform back than the one noted in `applied_`, so the
        // cache no longer counts.
        if (saved_.restore(s_, r.i32(emf::ValueRecord::value), state_)) {
            appliedValid_ = false;
        }
    }

    // The mode is kept in `state_` as well, because select() passes it along with the object.
    void setRop2(const ByteView& r) {
        setRop2Value(s_, state_.rop2, r.u32(emf::ValueRecord::value));
    }

    void selectObject(const ByteView& r) { select(r.u32(emf::ValueRecord::value)); }

    void deleteObject(const ByteView& r) { objects_.erase(r.u32(emf::ValueRecord::value)); }

    void createPen(const ByteView& r) {
        using F = emf::CreatePen;
        PictureObject o;
        o.kind = PictureObject::Kind::Pen;
        o.pen = penFromStyle(r.u32(F::lopnStyle), std::clamp(r.i32(F::lopnWidthX), 0, 1 << 20),
                             r.u32(F::lopnColor));
        objects_.put(r.u32(F::ihPen), std::move(o));
    }

    void createExtPen(const ByteView& r) {
        using F = emf::ExtCreatePen;
        const std::uint32_t style = r.u32(F::elpPenStyle);
        // The pen type sits in bits 16 to 19 of the style. The width counts only for a geometric
        // pen, 0x10000; other pens get 0, whatever the record says.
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

    void createBrushIndirect(const ByteView& r) {
        using F = emf::CreateBrushIndirect;
        PictureObject o;
        o.kind = PictureObject::Kind::Brush;
        o.brush = brushFromLogBrush(r.u32(F::lbStyle), r.u32(F::lbColor), r.u32(F::lbHatch));
        objects_.put(r.u32(F::ihBrush), std::move(o));
    }

    // A bitmap that cannot be decoded still gives a brush, without a pattern, so that later
    // records selecting this index do not meet an older object.
    void createPatternBrush(const ByteView& r) {
        using F = emf::PatternBrush;
        PictureObject o;
        o.kind = PictureObject::Kind::Brush;
        if (auto image = recordDib(r, r.u32(F::offBmi), r.u32(F::cbBmi), r.u32(F::offBits),
                                   r.u32(F::cbBits))) {
            o.brush.pattern = std::make_shared<const gdi::Image32>(std::move(*image));
        }
        objects_.put(r.u32(F::ihBrush), std::move(o));
    }

    void createPalette(const ByteView& r) {
        // Palettes draw nothing here, but the object still takes its slot.
        objects_.put(r.u32(emf::ValueRecord::value), PictureObject{});
    }

    void createFont(const ByteView& r) {
        using F = emf::ExtCreateFontIndirectW;
        constexpr LogFontOffsets kLogFont{
            F::lfHeight,    F::lfWidth,     F::lfEscapement, F::lfWeight,         F::lfItalic,
            F::lfUnderline, F::lfStrikeOut, F::lfCharSet,    F::lfPitchAndFamily, F::kNumberSize};
        PictureObject o;
        o.kind = PictureObject::Kind::Font;
        o.logFont = logFontAt(r, kLogFont);
        std::size_t length = 0;
        // A name that fills all 32 characters has no closing zero, so the length is limited as
        // well.
        while (length < F::kFaceNameChars &&
               r.u16(F::lfFaceName + F::kFaceNameCharBytes * length) != 0) {
            ++length;
        }
        std::vector<int> none;
        o.logFont.faceName = utf16ToUtf8(r.sub(F::lfFaceName, F::kFaceNameBytes), length, {}, none);
        objects_.put(r.u32(F::ihFont), std::move(o));
    }

    template <BoxCall draw>
    void box(const ByteView& r) {
        applyTransform();
        (s_.*draw)(rectAt(r, emf::RectRecord::rect, limit()));
    }

    void roundRect(const ByteView& r) {
        using F = emf::RoundRect;
        applyTransform();
        s_.roundRect(rectAt(r, F::rclBox, limit()), clampCoordinate(r.i32(F::szlCornerCx), limit()),
                     clampCoordinate(r.i32(F::szlCornerCy), limit()));
    }

    /// The box and the radial points of an arc record.
    struct ArcFields {
        gdi::Rect box;
        gdi::Point start, end;
    };
    ArcFields arcFields(const ByteView& r) const {
        using F = emf::ArcRecord;
        return {rectAt(r, F::rclBox, limit()), pointAt(r, F::ptlStart, limit()),
                pointAt(r, F::ptlEnd, limit())};
    }

    template <ArcShape shape>
    void arcShape(const ByteView& r) {
        applyTransform();
        const ArcFields arc = arcFields(r);
        drawArcShape(s_, shape, arc.box, arc.start, arc.end);
    }

    // Unlike a plain arc, this one joins the current position: a line runs to the start of the
    // arc, and afterwards the position moves to its end, where the next line goes on. The three
    // calls depend on this order.
    void arcTo(const ByteView& r) {
        applyTransform();
        const ArcFields arc = arcFields(r);
        s_.lineTo(onEllipse(arc.box, arc.start));
        s_.arc(arc.box, arc.start, arc.end);
        s_.moveTo(onEllipse(arc.box, arc.end));
    }

    // Draws a line from the current position to the start of a circular arc, then the arc, and
    // leaves the position at its end. Angles are in degrees, and a positive sweep runs
    // counterclockwise.
    void angleArc(const ByteView& r) {
        using F = emf::AngleArc;
        const gdi::Point centre = pointAt(r, F::ptlCenter, limit());
        // Limited while still unsigned, since a radius above 0x7FFFFFFF would not fit an int.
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
            // y grows downwards, hence the minus: around (100, 100) with radius 50, 0 degrees is
            // (150, 100) and 90 degrees is (100, 50).
            return gdi::Point{static_cast<int>(std::lround(centre.x + radius * std::cos(a))),
                              static_cast<int>(std::lround(centre.y - radius * std::sin(a)))};
        };
        const gdi::Point start = at(startAngle);
        const gdi::Point end = at(startAngle + sweep);
        const int rad = static_cast<int>(radius);
        const gdi::Rect box{centre.x - rad, centre.y - rad, centre.x + rad, centre.y + rad};
        applyTransform();
        s_.lineTo(start);
        // The sign of the sweep sets the direction for this arc only; the direction chosen by the
        // file is put back for later arcs.
        const gdi::ArcDirection before = s_.arcDirection();
        s_.setArcDirection(sweep >= 0 ? gdi::ArcDirection::CounterClockwise
                                      : gdi::ArcDirection::Clockwise);
        if (sweep != 0) {
            s_.arc(box, start, end);
        }
        s_.setArcDirection(before);
        s_.moveTo(end);
    }

    template <PlainCall step>
    void pathStep(const ByteView& /*r*/) {
        (s_.*step)();
    }

    // For path steps that run under the current mapping, which may have changed since the
    // transform was last given to the surface.
    template <PlainCall draw>
    void pathDraw(const ByteView& /*r*/) {
        applyTransform();
        (s_.*draw)();
    }

    void selectClipPath(const ByteView& r) {
        applyTransform();
        const gdi::ClipCombine combine = clipCombineFromRegionMode(r.u32(emf::ValueRecord::value));
        if (combine == gdi::ClipCombine::Copy) {
            // Copying the path in directly would lose the initial clip. Going back to that clip
            // first and then intersecting keeps the path inside it.
            resetClip();
            s_.selectClipPath(gdi::ClipCombine::And);
        } else {
            s_.selectClipPath(combine);
        }
    }

    void extSelectClipRgn(const ByteView& r) {
        using F = emf::ExtSelectClipRgn;
        const std::uint32_t size = r.u32(F::cbRgnData);
        const gdi::ClipCombine combine = clipCombineFromRegionMode(r.u32(F::iMode));
        // A copy without region data removes the file's own clip. It has to be caught before the
        // data is read, because empty data would otherwise give an empty clip that hides
        // everything.
        if (combine == gdi::ClipCombine::Copy && size == 0) {
            resetClip();
            return;
        }
        if (!r.contains(F::rgnData, size)) {
            return;
        }
        const std::vector<gdi::Rect> rects = regionRects(r, F::rgnData, size);
        // As for a clip path, the region replaces the file's clip but stays inside the initial
        // one.
        if (combine == gdi::ClipCombine::Copy) {
            resetClip();
            s_.setClipRects(rects, gdi::ClipCombine::And);
        } else {
            s_.setClipRects(rects, combine);
        }
    }

    void fillRgn(const ByteView& r) {
        using F = emf::FillRgn;
        PictureObject* o = objects_.find(r.u32(F::ihBrush));
        // The index may lead to a pen, a font or nothing; the region is then left unfilled.
        if (o != nullptr && o->kind == PictureObject::Kind::Brush) {
            fillRegion(r, F::rgnData, F::cbRgnData, &o->brush);
        }
    }

    void paintRgn(const ByteView& r) {
        fillRegion(r, emf::PaintRgn::rgnData, emf::PaintRgn::cbRgnData, nullptr);
    }

    template <std::size_t charSize>
    void text(const ByteView& r) {
        using F = emf::ExtTextOut;
        const gdi::Point origin = pointAt(r, F::ptlReference, limit());
        const std::uint32_t chars = r.u32(F::nChars);
        const std::uint32_t offString = r.u32(F::offString);
        const std::uint32_t options = r.u32(F::fOptions);
        const std::uint32_t offDx = r.u32(F::offDx);
        constexpr std::uint32_t kEtoOpaque = 0x2, kEtoClipped = 0x4, kEtoGlyphIndex = 0x10,
                                kEtoNoRect = 0x100, kEtoPdy = 0x2000;
        // The division bounds `chars` before the product is formed: a record of 100 bytes can hold
        // at most 50 two-byte characters.
        if (chars > r.size() / charSize || !r.contains(offString, chars * charSize)) {
            return;
        }
        if ((options & kEtoGlyphIndex) != 0) {
            return; // glyph numbers of a font we do not have cannot be turned back into text
        }
        std::vector<int> dx;
        // With the pair flag an advance takes 8 bytes, x then y, and only x is read. Advances that
        // do not fit the record are left out, and the text is still drawn.
        const std::size_t dxEach = (options & kEtoPdy) != 0 ? F::kDxWithPdy : F::kDx;
        if (offDx != 0 && chars > 0 && chars <= r.size() / dxEach &&
            r.contains(offDx, chars * dxEach)) {
            dx.resize(chars);
            for (std::size_t i = 0; i < chars; ++i) {
                dx[i] = r.i32(offDx + i * dxEach);
            }
        }
        std::vector<int> advances;
        std::string utf8;
        if constexpr (charSize == F::kCharW) {
            utf8 = utf16ToUtf8(r.sub(offString, chars * charSize), chars, dx, advances);
        } else {
            const auto* bytes = reinterpret_cast<const char*>(r.data() + offString);
            utf8 = ansiToUtf8(std::string_view(bytes, chars));
            advances = dx;
        }
        gdi::TextOutOptions to;
        // An empty rectangle turns off both filling and clipping; clipping to it would hide the
        // whole text.
        if ((options & kEtoNoRect) == 0) {
            to.rect = rectAt(r, F::rcl, limit());
            to.opaque = (options & kEtoOpaque) != 0 && !to.rect.isEmpty();
            to.clipped = (options & kEtoClipped) != 0 && !to.rect.isEmpty();
        }
        // An opaque rectangle is filled even without text, so only the lack of both ends here.
        if (utf8.empty() && !to.opaque) {
            return;
        }
        to.advances = advances;
        extTextOutUpright(s_, boundedTransform(total()), origin, utf8, to);
        // The text call is given a transform of its own and may leave another one on the surface,
        // so the next drawing has to set it again.
        appliedValid_ = false;
    }

    void stretchDib(const ByteView& r) {
        using F = emf::StretchDiBits;
        const gdi::Rect dest = sizedRect(r.i32(F::xDest), r.i32(F::yDest), r.i32(F::cxDest),
                                         r.i32(F::cyDest), limit());
        const std::uint32_t rop = r.u32(F::dwRop);
        applyTransform();
        const auto image = recordDib(r, r.u32(F::offBmiSrc), r.u32(F::cbBmiSrc),
                                     r.u32(F::offBitsSrc), r.u32(F::cbBitsSrc));
        // A record without a bitmap header is a raster operation on the destination alone. A
        // bitmap that is present but cannot be decoded draws nothing.
        if (!image) {
            if (r.u32(F::cbBmiSrc) == 0) {
                s_.patBlt(dest, rop);
            }
            return;
        }
        const std::int64_t xSrc = r.i32(F::xSrc), ySrc = r.i32(F::ySrc), cxSrc = r.i32(F::cxSrc),
                           cySrc = r.i32(F::cySrc);
        // In a bottom-up bitmap ySrc counts from the lowest row, while the decoded image starts at
        // the top. With 100 rows, ySrc 10 and cySrc 30, the part begins at row 100 - 10 - 30 = 60.
        const std::int64_t top =
            dibIsBottomUp(r, r.u32(F::offBmiSrc)) ? image->height - ySrc - cySrc : ySrc;
        s_.stretchBlt(dest, *image, sizedRect(xSrc, top, cxSrc, cySrc, 1 << 30), rop);
    }

    // Draws bitmap rows unscaled. The record may carry only a band of the bitmap, so a copy of the
    // header is changed to describe that band, and the source position is made relative to it.
    void dibitsToDevice(const ByteView& r) {
        using F = emf::SetDiBitsToDevice;
        using Bih = emf::BitmapInfoHeader;
        const std::uint32_t offBmi = r.u32(F::offBmiSrc), cbBmi = r.u32(F::cbBmiSrc);
        // The height field is read and changed below, so a header too short for it, or one outside
        // the record, ends the handler.
        if (cbBmi < Bih::kInfoHeaderSize || !r.contains(offBmi, cbBmi)) {
            return;
        }
        // The bits may hold only some scan lines: describe exactly those to the decoder.
        std::vector<std::uint8_t> info(r.data() + offBmi, r.data() + offBmi + cbBmi);
        const std::uint32_t scans = r.u32(F::cScans);
        const std::int32_t height = r.i32(offBmi + Bih::biHeight);
        if (r.u32(offBmi + Bih::biSize) >= Bih::kInfoHeaderSize && scans > 0 &&
            scans < static_cast<std::uint32_t>(std::abs(height))) {
            // The sign gives the row order and has to survive: 20 scans make a height of 100 into
            // 20 and one of -100 into -20.
            const std::int32_t patched =
                height < 0 ? -static_cast<std::int32_t>(scans) : static_cast<std::int32_t>(scans);
            for (int i = 0; i < 4; ++i) {
                info[Bih::biHeight + static_cast<std::size_t>(i)] =
                    static_cast<std::uint8_t>(patched >> (8 * i));
            }
        }
        if (!r.contains(r.u32(F::offBitsSrc), r.u32(F::cbBitsSrc))) {
            return;
        }
        const QImage decoded =
            decodeDib(info, r.sub(r.u32(F::offBitsSrc), r.u32(F::cbBitsSrc)).span());
        if (decoded.isNull()) {
            return;
        }
        const gdi::Image32 image = toImage32(decoded);
        const std::int64_t x = r.i32(F::xDest), y = r.i32(F::yDest), xSrc = r.i32(F::xSrc),
                           ySrc = r.i32(F::ySrc);
        const std::int64_t cx = r.i32(F::cxSrc), cy = r.i32(F::cySrc);
        const std::int64_t start = r.u32(F::iStartScan);
        // ySrc counts within the whole bitmap, so the first scan of the band is taken off. For a
        // bottom-up band of 20 rows from scan 40, ySrc 45 and cy 10 give 20 - 5 - 10 = 5.
        const std::int64_t top = height > 0 ? image.height - (ySrc - start) - cy : ySrc - start;
        applyTransform();
        s_.stretchBlt(sizedRect(x, y, cx, cy, limit()), image,
                      sizedRect(xSrc, top, cx, cy, 1 << 30), gdi::SRCCOPY);
    }

    // Draws a bitmap or, without one, a plain raster operation. `F` is the longer layout, but a
    // BitBlt record is only sure to hold its first 100 bytes, so the source size that follows them
    // is read in the stretching form alone.
    template <bool stretch>
    void blt(const ByteView& r) {
        using F = emf::StretchBlt;
        const gdi::Rect dest = sizedRect(r.i32(F::xDest), r.i32(F::yDest), r.i32(F::cxDest),
                                         r.i32(F::cyDest), limit());
        const std::int64_t cx = r.i32(F::cxDest), cy = r.i32(F::cyDest);
        const std::uint32_t rop = r.u32(F::dwRop);
        applyTransform();
        if (r.u32(F::cbBmiSrc) == 0) {
            s_.patBlt(dest, rop);
            return;
        }
        const auto image = recordDib(r, r.u32(F::offBmiSrc), r.u32(F::cbBmiSrc),
                                     r.u32(F::offBitsSrc), r.u32(F::cbBitsSrc));
        if (!image) {
            return;
        }
        std::int64_t cxSrc = cx, cySrc = cy;
        if constexpr (stretch) {
            cxSrc = r.i32(F::cxSrc);
            cySrc = r.i32(F::cySrc);
        }
        // Unlike in stretchDib, ySrc is used as it stands, counted from the top row whatever the
        // row order of the bitmap.
        s_.stretchBlt(dest, *image,
                      sizedRect(r.i32(F::xSrc), r.i32(F::ySrc), cxSrc, cySrc, 1 << 30), rop);
    }

    // Serves two records with one layout. A blend uses the bitmap's own alpha, if flagged, and a
    // constant opacity; the transparent form makes one colour invisible and draws the rest opaque.
    // The four bytes at offset 40 differ in meaning, so `transparent` decides how they are read.
    template <bool transparent>
    void alphaBlend(const ByteView& r) {
        using F = emf::AlphaBlend;
        constexpr std::uint8_t kSourceAlpha = 0x1;
        const bool sourceAlpha = !transparent && (r.u8(F::AlphaFormat) & kSourceAlpha) != 0;
        auto image = recordDib(r, r.u32(F::offBmiSrc), r.u32(F::cbBmiSrc), r.u32(F::offBitsSrc),
                               r.u32(F::cbBitsSrc), sourceAlpha);
        if (!image) {
            return;
        }
        if (sourceAlpha) {
            // The source is premultiplied; the surface blends straight colours.
            for (gdi::Argb& p : image->pixels) {
                const unsigned a = p >> 24;
                // Alpha 0 would divide by zero, and alpha 255 changes nothing. A colour byte of 64
                // at alpha 128 becomes 64 * 255 / 128 = 127; the cap at 255 catches bytes larger
                // than their alpha.
                if (a != 0 && a != 255) {
                    auto un = [a](unsigned c) {
                        return std::min(255u, c * 255 / a);
                    };
                    p = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) |
                        un(p & 0xFF);
                }
            }
        } else if (transparent) {
            // The top byte of the field is no part of the colour and is masked off. Pixels are
            // made opaque before they are compared, so their own alpha cannot prevent a match; a
            // match becomes 0, fully transparent.
            const gdi::Argb key =
                gdi::argbFromColor(r.u32(emf::TransparentBlt::crTransparent) & 0xFFFFFF);
            for (gdi::Argb& p : image->pixels) {
                p = (p | 0xFF000000u) == key ? 0u : (p | 0xFF000000u);
            }
        }
        const int opacity = transparent ? 255 : r.u8(F::SourceConstantAlpha);
        applyTransform();
        s_.alphaBlend(
            sizedRect(r.i32(F::xDest), r.i32(F::yDest), r.i32(F::cxDest), r.i32(F::cyDest),
                      limit()),
            *image,
            sizedRect(r.i32(F::xSrc), r.i32(F::ySrc), r.i32(F::cxSrc), r.i32(F::cySrc), 1 << 30),
            opacity);
    }

    gdi::Surface& s_;
    ByteView file_;
    EmfHeader header_;
    gdi::Rect dest_;
    // Maps pixels of the recording device into `dest_`. Set in the constructor and not changed
    // afterwards.
    gdi::Transform base_;
    DcState state_;
    SavedLevels<DcState> saved_;
    PictureObjectTable objects_;
    std::vector<PictureObject> stock_;
    // The clip found when play() starts, without a value when the surface had none.
    std::optional<std::vector<gdi::Rect>> initialClip_;
    // The transform last given to the surface, before bounding; it counts only while
    // `appliedValid_` is true.
    gdi::Transform applied_;
    bool appliedValid_ = false;
};

EmfPlayer::EmfPlayer(gdi::Surface& surface, const ByteView& file, const EmfHeader& header,
                     const gdi::Rect& dest)
    : s_(surface)
    , file_(file)
    , header_(header)
    , dest_(dest) {
    const EmfHeader::Box frame = header.frameInPixels();
    const double sx = frame.width > 0 ? dest.width() / frame.width : 1.0;
    const double sy = frame.height > 0 ? dest.height() / frame.height : 1.0;
    // Brings the frame onto the destination. With frame left 100 and width 200, and destination
    // left 50 and width 400, the scale is 2 and the shift 50 - 200 = -150, so x = 300 goes to 450.
    base_ = {sx, 0, 0, sy, dest.left - frame.left * sx, dest.top - frame.top * sy};
    stock_.resize(20);
    for (std::uint32_t i = 0; i < stock_.size(); ++i) {
        if (auto o = stockObject(i)) {
            stock_[i] = *o;
        }
    }
}

using EmfRow = RecordHandler<EmfPlayer, ByteView>;

/// A row for the records of type `code`, whose fields `Layout` gives.
template <typename Layout>
constexpr EmfRow kind(EmfRecordType code, std::string_view name, EmfRow::Handle handle) {
    // Takes the least record size from the layout, so that the size check follows the offsets. The
    // layout named in a row therefore has to be the one its handler reads, or the handler could
    // meet a record without all its fields.
    return {{code, name, Layout::kFixedSize}, handle};
}

/// The record types the player reads. The others (comments and the EMF+ records inside them,
/// palettes, colour management, ...) draw nothing here: the picture's EMF records carry the
/// drawing.
struct EmfRecordTable {
    using P = EmfPlayer;
    using S = gdi::Surface;
    using Poly = emf::PolyRecord;
    using PolyPoly = emf::PolyPolyRecord;
    using Value = emf::ValueRecord;
    static constexpr std::size_t kL = emf::kPointL, kS = emf::kPointS;

    // A new record type needs a row here, with a handler and a layout that agree. BeginPath goes
    // through pathDraw, unlike the other path steps that draw nothing, so that a path starts under
    // the current transform.
    static constexpr RecordTable kTable{std::array{
        kind<Poly>(emrPolyBezier, "EMR_POLYBEZIER", &P::poly<&S::polyBezier, kL>),
        kind<Poly>(emrPolyBezier16, "EMR_POLYBEZIER16", &P::poly<&S::polyBezier, kS>),
        kind<Poly>(emrPolygon, "EMR_POLYGON", &P::poly<&S::polygon, kL>),
        kind<Poly>(emrPolygon16, "EMR_POLYGON16", &P::poly<&S::polygon, kS>),
        kind<Poly>(emrPolyline, "EMR_POLYLINE", &P::poly<&S::polyline, kL>),
        kind<Poly>(emrPolyline16, "EMR_POLYLINE16", &P::poly<&S::polyline, kS>),
        kind<Poly>(emrPolyBezierTo, "EMR_POLYBEZIERTO", &P::poly<&S::polyBezierTo, kL>),
        kind<Poly>(emrPolyBezierTo16, "EMR_POLYBEZIERTO16", &P::poly<&S::polyBezierTo, kS>),
        kind<Poly>(emrPolylineTo, "EMR_POLYLINETO", &P::poly<&S::polylineTo, kL>),
        kind<Poly>(emrPolylineTo16, "EMR_POLYLINETO16", &P::poly<&S::polylineTo, kS>),
        kind<PolyPoly>(emrPolyPolyline, "EMR_POLYPOLYLINE", &P::polyPoly<&S::polyPolyline, kL>),
        kind<PolyPoly>(emrPolyPolyline16, "EMR_POLYPOLYLINE16", &P::polyPoly<&S::polyPolyline, kS>),
        kind<PolyPoly>(emrPolyPolygon, "EMR_POLYPOLYGON", &P::polyPoly<&S::polyPolygon, kL>),
        kind<PolyPoly>(emrPolyPolygon16, "EMR_POLYPOLYGON16", &P::polyPoly<&S::polyPolygon, kS>),
        kind<emf::PointRecord>(emrSetWindowExtEx, "EMR_SETWINDOWEXTEX",
                               &P::setPair<&DcState::windowExtX, &DcState::windowExtY>),
        kind<emf::PointRecord>(emrSetWindowOrgEx, "EMR_SETWINDOWORGEX",
                               &P::setPair<&DcState::windowOrgX, &DcState::windowOrgY>),
        kind<emf::PointRecord>(emrSetViewportExtEx, "EMR_SETVIEWPORTEXTEX",
                               &P::setPair<&DcState::viewportExtX, &DcState::viewportExtY>),
        kind<emf::PointRecord>(emrSetViewportOrgEx, "EMR_SETVIEWPORTORGEX",
                               &P::setPair<&DcState::viewportOrgX, &DcState::viewportOrgY>),
        kind<Value>(emrSetMapMode, "EMR_SETMAPMODE", &P::setMapMode),
        kind<Value>(emrSetBkMode, "EMR_SETBKMODE", &P::setting<&setBkModeValue>),
        kind<Value>(emrSetPolyFillMode, "EMR_SETPOLYFILLMODE", &P::setting<&setPolyFillModeValue>),
        kind<Value>(emrSetRop2, "EMR_SETROP2", &P::setRop2),
        kind<Value>(emrSetStretchBltMode, "EMR_SETSTRETCHBLTMODE",
                    &P::setting<&setStretchBltModeValue>),
        kind<Value>(emrSetTextAlign, "EMR_SETTEXTALIGN", &P::setting<&setTextAlignValue>),
        kind<Value>(emrSetTextColor, "EMR_SETTEXTCOLOR", &P::setting<&setTextColorValue>),
        kind<Value>(emrSetBkColor, "EMR_SETBKCOLOR", &P::setting<&setBkColorValue>),
        kind<emf::PointRecord>(emrMoveToEx, "EMR_MOVETOEX", &P::moveTo),
        kind<emf::RectRecord>(emrExcludeClipRect, "EMR_EXCLUDECLIPRECT",
                              &P::clipRect<&S::excludeClipRect>),
        kind<emf::RectRecord>(emrIntersectClipRect, "EMR_INTERSECTCLIPRECT",
                              &P::clipRect<&S::intersectClipRect>),
        kind<emf::ScaleExtEx>(emrScaleViewportExtEx, "EMR_SCALEVIEWPORTEXTEX",
                              &P::scaleExtent<&DcState::viewportExtX, &DcState::viewportExtY>),
        kind<emf::ScaleExtEx>(emrScaleWindowExtEx, "EMR_SCALEWINDOWEXTEX",
                              &P::scaleExtent<&DcState::windowExtX, &DcState::windowExtY>),
        kind<emf::Record>(emrSaveDc, "EMR_SAVEDC", &P::saveDc),
        kind<Value>(emrRestoreDc, "EMR_RESTOREDC", &P::restoreDc),
        kind<emf::SetWorldTransform>(emrSetWorldTransform, "EMR_SETWORLDTRANSFORM",
                                     &P::setWorldTransform),
        kind<emf::ModifyWorldTransform>(emrModifyWorldTransform, "EMR_MODIFYWORLDTRANSFORM",
                                        &P::modifyWorldTransform),
        kind<Value>(emrSelectObject, "EMR_SELECTOBJECT", &P::selectObject),
        kind<emf::CreatePen>(emrCreatePen, "EMR_CREATEPEN", &P::createPen),
        kind<emf::CreateBrushIndirect>(emrCreateBrushIndirect, "EMR_CREATEBRUSHINDIRECT",
                                       &P::createBrushIndirect),
        kind<Value>(emrDeleteObject, "EMR_DELETEOBJECT", &P::deleteObject),
        kind<emf::AngleArc>(emrAngleArc, "EMR_ANGLEARC", &P::angleArc),
        kind<emf::RectRecord>(emrEllipse, "EMR_ELLIPSE", &P::box<&S::ellipse>),
        kind<emf::RectRecord>(emrRectangle, "EMR_RECTANGLE", &P::box<&S::rectangle>),
        kind<emf::RoundRect>(emrRoundRect, "EMR_ROUNDRECT", &P::roundRect),
        kind<emf::ArcRecord>(emrArc, "EMR_ARC", &P::arcShape<ArcShape::Arc>),
        kind<emf::ArcRecord>(emrChord, "EMR_CHORD", &P::arcShape<ArcShape::Chord>),
        kind<emf::ArcRecord>(emrPie, "EMR_PIE", &P::arcShape<ArcShape::Pie>),
        kind<Value>(emrCreatePalette, "EMR_CREATEPALETTE", &P::createPalette),
        kind<emf::PointRecord>(emrLineTo, "EMR_LINETO", &P::lineTo),
        kind<emf::ArcRecord>(emrArcTo, "EMR_ARCTO", &P::arcTo),
        kind<Poly>(emrPolyDraw, "EMR_POLYDRAW", &P::polyDraw<kL>),
        kind<Poly>(emrPolyDraw16, "EMR_POLYDRAW16", &P::polyDraw<kS>),
        kind<Value>(emrSetArcDirection, "EMR_SETARCDIRECTION", &P::setting<&setArcDirectionValue>),
        kind<emf::Record>(emrBeginPath, "EMR_BEGINPATH", &P::pathDraw<&S::beginPath>),
        kind<emf::Record>(emrEndPath, "EMR_ENDPATH", &P::pathStep<&S::endPath>),
        kind<emf::Record>(emrCloseFigure, "EMR_CLOSEFIGURE", &P::pathStep<&S::closeFigure>),
        kind<emf::Record>(emrFillPath, "EMR_FILLPATH", &P::pathDraw<&S::fillPath>),
        kind<emf::Record>(emrStrokeAndFillPath, "EMR_STROKEANDFILLPATH",
                          &P::pathDraw<&S::strokeAndFillPath>),
        kind<emf::Record>(emrStrokePath, "EMR_STROKEPATH", &P::pathDraw<&S::strokePath>),
        kind<Value>(emrSelectClipPath, "EMR_SELECTCLIPPATH", &P::selectClipPath),
        kind<emf::Record>(emrAbortPath, "EMR_ABORTPATH", &P::pathStep<&S::abortPath>),
        kind<emf::FillRgn>(emrFillRgn, "EMR_FILLRGN", &P::fillRgn),
        kind<emf::PaintRgn>(emrPaintRgn, "EMR_PAINTRGN", &P::paintRgn),
        kind<emf::ExtSelectClipRgn>(emrExtSelectClipRgn, "EMR_EXTSELECTCLIPRGN",
                                    &P::extSelectClipRgn),
        kind<emf::BitBlt>(emrBitBlt, "EMR_BITBLT", &P::blt<false>),
        kind<emf::StretchBlt>(emrStretchBlt, "EMR_STRETCHBLT", &P::blt<true>),
        kind<emf::SetDiBitsToDevice>(emrSetDiBitsToDevice, "EMR_SETDIBITSTODEVICE",
                                     &P::dibitsToDevice),
        kind<emf::StretchDiBits>(emrStretchDiBits, "EMR_STRETCHDIBITS", &P::stretchDib),
        kind<emf::ExtCreateFontIndirectW>(emrExtCreateFontIndirectW, "EMR_EXTCREATEFONTINDIRECTW",
                                          &P::createFont),
        kind<emf::ExtTextOut>(emrExtTextOutA, "EMR_EXTTEXTOUTA", &P::text<emf::ExtTextOut::kCharA>),
        kind<emf::ExtTextOut>(emrExtTextOutW, "EMR_EXTTEXTOUTW", &P::text<emf::ExtTextOut::kCharW>),
        kind<emf::PatternBrush>(emrCreateMonoBrush, "EMR_CREATEMONOBRUSH", &P::createPatternBrush),
        kind<emf::PatternBrush>(emrCreateDibPatternBrushPt, "EMR_CREATEDIBPATTERNBRUSHPT",
                                &P::createPatternBrush),
        kind<emf::ExtCreatePen>(emrExtCreatePen, "EMR_EXTCREATEPEN", &P::createExtPen),
        kind<emf::AlphaBlend>(emrAlphaBlend, "EMR_ALPHABLEND", &P::alphaBlend<false>),
        kind<emf::TransparentBlt>(emrTransparentBlt, "EMR_TRANSPARENTBLT", &P::alphaBlend<true>),
    }};

    static constexpr auto kTypes = kTable.types();
};

// Walks the records behind the header until the end record, the end of the file or a size that
// cannot be right. What was drawn by then stays, and the surface goes back to its earlier level in
// each case.
void EmfPlayer::play() {
    const int level = beginPicture(s_, dest_);
    // Taken after beginPicture, so that a clip set there is part of what resetClip goes back to.
    initialClip_ = s_.clipRects();
    applyTransform();

    std::size_t at = header_.headerSize;
    while (file_.contains(at, emf::Record::kFixedSize)) {
        const std::uint32_t type = file_.u32(at + emf::Record::iType);
        const std::uint32_t size = file_.u32(at + emf::Record::nSize);
        if (size < emf::Record::kFixedSize || !file_.contains(at, size)) {
            break; // a record that does not fit (or has no size) ends the picture
        }
        if (type == emrEof) {
            break;
        }
        EmfRecordTable::kTable.play(*this, type, file_.sub(at, size), size);
        // The size is at least 8 and lies inside the file, so the loop moves forward each time and
        // `at` cannot pass the end.
        at += size;
    }
    s_.restore(level);
}

} // namespace

// Prefers the frame, which needs a usable device size to become pixels, and falls back on the
// bounds, which are pixels already. With neither, the box keeps its defaults.
EmfHeader::Box EmfHeader::frameInPixels() const {
    Box box;
    if (frame.right > frame.left && frame.bottom > frame.top && millimetres.cx > 0 &&
        millimetres.cy > 0 && device.cx > 0 && device.cy > 0) {
        // Pixels per hundredth of a millimetre: 1920 pixels over 480 mm give 1920 / 48000 = 0.04,
        // so a frame 21000 wide comes to 840 pixels.
        const double kx = double(device.cx) / (millimetres.cx * 100.0);
        const double ky = double(device.cy) / (millimetres.cy * 100.0);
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
        // Clamped before rounding, so that a wild frame cannot overflow the int.
        return static_cast<int>(std::lround(std::clamp(v, 0.0, 1e6)));
    };
    if (frame.right > frame.left && frame.bottom > frame.top) {
        // An inch is 2540 hundredths of a millimetre. A frame 21000 wide gives 21000 * 96 / 2540 =
        // 793.7, rounded to 794 pixels.
        constexpr double kPixelsPerHundredthMm = 96 / 2540.0;
        return {whole((double(frame.right) - frame.left) * kPixelsPerHundredthMm),
                whole((double(frame.bottom) - frame.top) * kPixelsPerHundredthMm)};
    }
    const Box box = frameInPixels();
    return {whole(box.width), whole(box.height)};
}

std::optional<EmfHeader> readEmfHeader(const ByteView& file) {
    constexpr std::uint32_t kSignature = 0x464D4520; // " EMF"
    using F = emf::Header;
    // Reads outside the bytes give 0, so a file that is too short, even an empty one, fails the
    // tests below without a length check before them.
    const std::uint32_t size = file.u32(emf::Record::nSize);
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
    // The header may be longer than the 88 bytes of its fixed part, so the size from the file
    // tells where the next record begins.
    h.headerSize = size;
    return h;
}

// `header` has to come from readEmfHeader on the same file, since the replay starts at its
// headerSize.
void playEmf(gdi::Surface& surface, const ByteView& file, const EmfHeader& header,
             const gdi::Rect& dest) {
    EmfPlayer(surface, file, header, dest).play();
}

std::span<const MetafileRecordType> emfRecordTypes() {
    return EmfRecordTable::kTypes;
}

} // namespace platform
