/*
 * Reads the header of a Windows metafile and plays its records onto a gdi::Surface, scaled into a
 * destination rectangle. readWmfHeader finds where the records start and how large the picture is,
 * and playWmf gives that header to a WmfPlayer, which lives for one playback. forEachRecord cuts
 * the file into records, and the compile-time table in WmfRecordTable sends each one to its
 * handler once its minimum length is met. Window records only change window_, and the mapping they
 * describe reaches the surface lazily, when a later handler needs it. Pens, brushes and fonts are
 * kept in numbered slots that later records select by index, so the order of creation matters.
 */
#include "platform/pictures/WmfPlayer.h"

#include "platform/core/TextCodec.h"
#include "platform/gdi/Surface.h"
#include "platform/pictures/Dib.h"
#include "platform/pictures/PlayerSupport.h"
#include "platform/pictures/RecordTable.h"
#include "platform/pictures/WmfLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

namespace {

// Four of these have no row in the table. metaEof ends the walk in forEachRecord, while
// metaSetMapMode, metaSetViewportOrg and metaSetViewportExt are passed over by play.
enum Meta : std::uint16_t {
    metaEof = 0x0000,
    metaSaveDc = 0x001E,
    metaRestoreDc = 0x0127,
    metaSetBkMode = 0x0102,
    metaSetMapMode = 0x0103,
    metaSetRop2 = 0x0104,
    metaSetPolyFillMode = 0x0106,
    metaSetStretchBltMode = 0x0107,
    metaSetTextAlign = 0x012E,
    metaSetBkColor = 0x0201,
    metaSetTextColor = 0x0209,
    metaSetWindowOrg = 0x020B,
    metaSetWindowExt = 0x020C,
    metaSetViewportOrg = 0x020D,
    metaSetViewportExt = 0x020E,
    metaOffsetWindowOrg = 0x020F,
    metaScaleWindowExt = 0x0410,
    metaLineTo = 0x0213,
    metaMoveTo = 0x0214,
    metaPolygon = 0x0324,
    metaPolyline = 0x0325,
    metaPolyPolygon = 0x0538,
    metaRectangle = 0x041B,
    metaEllipse = 0x0418,
    metaRoundRect = 0x061C,
    metaArc = 0x0817,
    metaPie = 0x081A,
    metaChord = 0x0830,
    metaTextOut = 0x0521,
    metaExtTextOut = 0x0A32,
    metaCreatePenIndirect = 0x02FA,
    metaCreateBrushIndirect = 0x02FC,
    metaCreateFontIndirect = 0x02FB,
    metaDibCreatePatternBrush = 0x0142,
    metaCreatePatternBrush = 0x01F9,
    metaCreatePalette = 0x00F7,
    metaCreateRegion = 0x06FF,
    metaSelectObject = 0x012D,
    metaDeleteObject = 0x01F0,
    metaExcludeClipRect = 0x0415,
    metaIntersectClipRect = 0x0416,
    metaPatBlt = 0x061D,
    metaDibBitBlt = 0x0940,
    metaDibStretchBlt = 0x0B41,
    metaStretchDib = 0x0F43,
    metaSetDibToDev = 0x0D33,
};

// In the file's little-endian order these are the bytes D7 CD C6 9A. A file that starts with
// anything else is read as beginning with the standard header.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;

/// One record: its bytes from the size field on, parameters as 16-bit words after the function.
struct Record {
    ByteView bytes;
    // The subtraction cannot wrap, because forEachRecord hands out no record shorter than the 6
    // bytes before the parameters. A record of 14 bytes has (14 - 6) / 2 = 4 parameter words.
    std::size_t params() const { return (bytes.size() - wmf::Record::rdParm) / 2; }
    std::int16_t p(std::size_t i) const { return bytes.i16(wmf::paramByte(i)); }
    std::uint16_t u(std::size_t i) const { return bytes.u16(wmf::paramByte(i)); }
    // A 32-bit value takes two parameter words; `i` is the index of the first, so the next field
    // starts at i + 2.
    std::uint32_t u32(std::size_t i) const { return bytes.u32(wmf::paramByte(i)); }
};

// The part of the drawing state kept here and not on the surface; saveDc and restoreDc carry it
// along with the surface's own. The extents are doubles so that repeated scaling keeps fractions:
// 100 scaled by 1/3 stays 33.33.
struct WindowState {
    double orgX = 0, orgY = 0, extX = 1, extY = 1;
    gdi::TPenMode rop2 = gdi::pmCopy;
};

// Walks the records from byte `at` until the end record, a record whose size cannot be right, or a
// `visit` that returns false. A damaged tail therefore does not undo the records before it, which
// have already been visited.
template <typename F>
void forEachRecord(const ByteView& file, std::size_t at, F&& visit) {
    while (file.contains(at, wmf::Record::kFixedSize)) {
        // The size counts 16-bit words. It is doubled in 64 bits because a size such as 0x80000000
        // would wrap to 0 in 32.
        const std::uint64_t bytes = std::uint64_t{file.u32(at + wmf::Record::rdSize)} * 2;
        const std::uint16_t function = file.u16(at + wmf::Record::rdFunction);
        // The lower bound also guarantees progress: a size of 0 would leave `at` where it is and
        // loop for ever. The upper bound compares with the bytes left, which cannot wrap since the
        // loop condition has just found `at` inside the file.
        if (bytes < wmf::Record::kFixedSize || bytes > file.size() - at || function == metaEof) {
            break;
        }
        if (!visit(function, Record{file.sub(at, static_cast<std::size_t>(bytes))})) {
            break;
        }
        at += static_cast<std::size_t>(bytes);
    }
}

// The record holds these four words in the reverse of the order gdi::Rect takes them. With `first`
// 2, as in RoundRect, bottom is word 2 and left is word 5.
gdi::Rect rectFromBottomRightTopLeft(const Record& r, std::size_t first) {
    using F = wmf::RectFields;
    return {r.p(first + F::left), r.p(first + F::top), r.p(first + F::right),
            r.p(first + F::bottom)};
}

/// `count` points (x, y words) from word `first`; empty when they do not fit the record.
std::vector<gdi::Point> points(const Record& r, std::size_t first, std::size_t count) {
    using F = wmf::PointFields;
    // Dividing the words left avoids a product that could overflow, and testing `first` beforehand
    // keeps the subtraction from wrapping. With 9 parameter words and `first` 1, at most (9 - 1) /
    // 2 = 4 points fit.
    if (first > r.params() || count > (r.params() - first) / F::kWords) {
        return {};
    }
    std::vector<gdi::Point> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = first + F::kWords * i;
        out[i] = {r.p(at + F::x), r.p(at + F::y)};
    }
    return out;
}

/// A packed DIB from byte `at` of the record to its end.
std::optional<gdi::Image32> packedDib(const Record& r, std::size_t at) {
    const ByteView dib = r.bytes.from(at);
    const std::size_t header = dibHeaderAndColoursSize(dib.span());
    // A header size of 0, or one that runs past the record, means there is no usable bitmap, and
    // callers then do without the image.
    if (header == 0 || header > dib.size()) {
        return std::nullopt;
    }
    // In a packed DIB the pixels follow the header and colour table directly, so they start at
    // `at` + `header` and take what is left of the record. These offsets count from the start of
    // the record, not of the DIB.
    return recordDib(r.bytes, at, header, at + header, dib.size() - header);
}

/// The destination of a blit record of layout `F`.
template <class F>
gdi::Rect bltDest(const Record& r) {
    const int h = r.p(F::destHeight), w = r.p(F::destWidth), y = r.p(F::yDest), x = r.p(F::xDest);
    // A negative width or height is kept, so the right edge may lie left of the left one: x 10 and
    // width -4 give 10 to 6.
    return {x, y, x + w, y + h};
}

/// The surface calls that tell the handlers of a family apart.
using PointsCall = void (gdi::Surface::*)(std::span<const gdi::Point>);
using BoxCall = void (gdi::Surface::*)(const gdi::Rect&);

// Handlers that draw shapes or bitmaps call applyTransform first, so a new one must do so too.
// Text and clipping work from transform() directly, and the window handlers touch only window_.
class WmfPlayer {
public:
    WmfPlayer(gdi::Surface& surface, const ByteView& file, const WmfHeader& header,
              const gdi::Rect& dest)
        : s_(surface)
        , file_(file)
        , header_(header)
        , dest_(dest) {
        // The header's box is the window until a record sets another. An extent of 0 is replaced
        // by the destination's size, which gives a scale of 1 on that axis.
        window_.orgX = header.box.left;
        window_.orgY = header.box.top;
        window_.extX = header.box.width() != 0 ? header.box.width() : dest.width();
        window_.extY = header.box.height() != 0 ? header.box.height() : dest.height();
    }

    void play();

private:
    // The table takes the addresses of the private handlers.
    friend struct WmfRecordTable;

    // Maps the window onto the destination: the window's origin lands on the destination's top
    // left corner and its extent covers the destination. With origin 100, extent 200 and a
    // destination 400 wide from 10, the scale is 2 and the offset 10 - 100 * 2 = -190, so x 150
    // lands on 110. A negative extent gives a negative scale and mirrors the axis.
    gdi::Transform transform() const {
        const double sx = window_.extX != 0 ? dest_.width() / window_.extX : 1;
        const double sy = window_.extY != 0 ? dest_.height() / window_.extY : 1;
        return {sx, 0, 0, sy, dest_.left - window_.orgX * sx, dest_.top - window_.orgY * sy};
    }

    void applyTransform() {
        const gdi::Transform t = transform();
        // The surface is called only when the mapping differs from the last one set. The
        // comparison uses the transform before boundedTransform, so `applied_` must hold that one
        // as well.
        if (!appliedValid_ || !(applied_ == t)) {
            s_.setWorldTransform(boundedTransform(t));
            applied_ = t;
            appliedValid_ = true;
        }
    }

    // Both text records end here. The transform goes to extTextOutUpright as an argument, so no
    // applyTransform is needed before it. Afterwards the remembered transform no longer counts,
    // and the next drawing handler sets it on the surface again.
    void drawText(gdi::Point origin, std::string_view ansi, const gdi::TextOutOptions& options) {
        extTextOutUpright(s_, boundedTransform(transform()), origin, ansiToUtf8(ansi), options);
        appliedValid_ = false;
    }

    // The handlers: one a record type, or one a family that shares the body, told apart by its
    // template arguments. Each is called only with a record that holds the fixed part of its
    // layout.

    void saveDc(const Record& /*r*/) { saved_.save(s_, window_); }

    void restoreDc(const Record& r) {
        // A restore can change both window_ and the surface's own transform, so the remembered one
        // is dropped when it succeeds.
        if (saved_.restore(s_, r.p(wmf::ValueRecord::value), window_)) {
            appliedValid_ = false;
        }
    }

    /// A setting from a record's one value, or from its colour reference.
    template <SurfaceSetting set>
    void setting(const Record& r) {
        set(s_, r.u(wmf::ValueRecord::value));
    }
    // A COLORREF fills two parameter words, so it is read as 32 bits where the other settings read
    // 16.
    template <SurfaceSetting set>
    void colorSetting(const Record& r) {
        set(s_, r.u32(wmf::ColorRecord::colorRef));
    }

    void setWindowOrg(const Record& r) {
        using F = wmf::PointRecord;
        window_.orgY = r.p(F::y);
        window_.orgX = r.p(F::x);
    }

    // Moves add up, and nothing reaches the surface until the next handler that calls
    // applyTransform or transform.
    void offsetWindowOrg(const Record& r) {
        using F = wmf::PointRecord;
        window_.orgY += r.p(F::y);
        window_.orgX += r.p(F::x);
    }

    void setWindowExt(const Record& r) {
        using F = wmf::PointRecord;
        // A zero on either axis leaves both extents as they were, so a record never sets half of a
        // new extent.
        if (r.p(F::y) != 0 && r.p(F::x) != 0) {
            window_.extY = r.p(F::y);
            window_.extX = r.p(F::x);
        }
    }

    void scaleWindowExt(const Record& r) {
        using F = wmf::ScaleWindowExt;
        // All four numbers are tested before either axis changes: a zero denominator would divide
        // by zero and a zero numerator would make the extent 0. An extent of 300 scaled by 2 / 3
        // becomes 200.
        if (r.p(F::yDenom) != 0 && r.p(F::xDenom) != 0 && r.p(F::yNum) != 0 && r.p(F::xNum) != 0) {
            window_.extY = window_.extY * r.p(F::yNum) / r.p(F::yDenom);
            window_.extX = window_.extX * r.p(F::xNum) / r.p(F::xDenom);
        }
    }

    void moveTo(const Record& r) {
        using F = wmf::PointRecord;
        applyTransform();
        s_.moveTo({r.p(F::x), r.p(F::y)});
    }

    void lineTo(const Record& r) {
        using F = wmf::PointRecord;
        applyTransform();
        s_.lineTo({r.p(F::x), r.p(F::y)});
    }

    // Polygon and Polyline differ only in the surface call. The point count is read as unsigned,
    // and points() returns nothing when that many do not fit, so a record with a false count draws
    // nothing.
    template <PointsCall draw>
    void poly(const Record& r) {
        using F = wmf::PolyRecord;
        const std::vector<gdi::Point> pts =
            points(r, F::aPoints, static_cast<std::uint16_t>(r.p(F::numberOfPoints)));
        if (!pts.empty()) {
            applyTransform();
            (s_.*draw)(pts);
        }
    }

    void polyPolygon(const Record& r) {
        using F = wmf::PolyPolygon;
        const std::size_t polys = r.u(F::numberOfPolygons);
        // Tested before `counts` is allocated, so the record's own length limits the allocation.
        // The subtraction cannot wrap, as the table lets in only records with at least one
        // parameter word.
        if (polys > r.params() - F::aPolygonPointCounts) {
            return;
        }
        std::vector<int> counts(polys);
        std::size_t total = 0;
        for (std::size_t i = 0; i < polys; ++i) {
            counts[i] = r.u(F::aPolygonPointCounts + i);
            total += static_cast<std::size_t>(counts[i]);
        }
        // The points start after the last count. For two polygons of 3 and 4 points the counts are
        // words 1 and 2, the points start at word 3, and 7 points take 14 words, so the record
        // needs 17. If the sum does not fit, no polygon is drawn.
        const std::vector<gdi::Point> pts = points(r, F::aPolygonPointCounts + polys, total);
        if (pts.empty()) {
            return;
        }
        applyTransform();
        s_.polyPolygon(pts, counts);
    }

    template <BoxCall draw>
    void box(const Record& r) {
        applyTransform();
        (s_.*draw)(rectFromBottomRightTopLeft(r, wmf::RectRecord::rect));
    }

    void roundRect(const Record& r) {
        using F = wmf::RoundRect;
        applyTransform();
        // The record stores the corner's height before its width, while the surface is given the
        // width first.
        s_.roundRect(rectFromBottomRightTopLeft(r, F::rect), r.p(F::width), r.p(F::height));
    }

    template <ArcShape shape>
    void arcShape(const Record& r) {
        using F = wmf::ArcRecord;
        applyTransform();
        const gdi::Rect box = rectFromBottomRightTopLeft(r, F::rect);
        // Start and end are points on the page, not angles. The record holds them y first, and the
        // end before the start.
        const gdi::Point start{r.p(F::xStartArc), r.p(F::yStartArc)};
        const gdi::Point end{r.p(F::xEndArc), r.p(F::yEndArc)};
        drawArcShape(s_, shape, box, start, end);
    }

    void textOut(const Record& r) {
        using F = wmf::TextOut;
        const std::size_t count = r.u(F::stringLength);
        // An odd length is padded with one byte to a whole word. A string of 5 bytes takes 3
        // words, so the origin's y is word 4 and its x word 5, and the record needs 6 parameter
        // words.
        const std::size_t stringWords = (count + 1) / 2;
        const std::size_t after = F::string + stringWords;
        // The table has checked only the word with the length, because where the origin lies
        // depends on it.
        if (r.params() < after + F::kWordsAfterString) {
            return;
        }
        const auto* text =
            reinterpret_cast<const char*>(r.bytes.data() + wmf::paramByte(F::string));
        const gdi::Point origin{r.p(after + F::xStartAfterString),
                                r.p(after + F::yStartAfterString)};
        // The length goes along with the pointer because the record need not end the string with a
        // zero.
        drawText(origin, std::string_view(text, count), {});
    }

    void extTextOut(const Record& r) {
        using F = wmf::ExtTextOut;
        constexpr std::uint16_t kEtoOpaque = 0x2, kEtoClipped = 0x4;
        const gdi::Point origin{r.p(F::x), r.p(F::y)};
        const std::size_t count = r.u(F::stringLength);
        const std::uint16_t options = r.u(F::fwOpts);
        // Word 4 starts either the rectangle or the string, and only the options tell which.
        std::size_t at = F::kWords; // the string follows the rectangle when there is one
        gdi::TextOutOptions to;
        if ((options & (kEtoOpaque | kEtoClipped)) != 0) {
            if (r.params() < F::kWordsWithRectangle) {
                return;
            }
            // This rectangle is stored left, top, right, bottom, so rectFromBottomRightTopLeft
            // would read it wrongly.
            to.rect = {r.p(F::rectLeft), r.p(F::rectTop), r.p(F::rectRight), r.p(F::rectBottom)};
            to.opaque = (options & kEtoOpaque) != 0;
            to.clipped = (options & kEtoClipped) != 0;
            at = F::kWordsWithRectangle;
        }
        const std::size_t stringWords = (count + 1) / 2;
        if (r.params() < at + stringWords) {
            return;
        }
        const auto* text = reinterpret_cast<const char*>(r.bytes.data() + wmf::paramByte(at));
        // Declared outside the block below so that the numbers outlive it and are still there when
        // drawText uses `to`.
        std::vector<int> dx;
        // The advances are optional and taken only when there is one for each byte of the string;
        // otherwise the text is drawn without them. With a rectangle and 3 bytes, the string is
        // words 8 and 9 and the advances words 10 to 12, so 13 parameter words are needed.
        if (r.params() >= at + stringWords + count) {
            dx.resize(count);
            for (std::size_t i = 0; i < count; ++i) {
                dx[i] = r.p(at + stringWords + i);
            }
            to.advances = dx;
        }
        drawText(origin, std::string_view(text, count), to);
    }

    void createPenIndirect(const Record& r) {
        using F = wmf::CreatePenIndirect;
        PictureObject o;
        o.kind = PictureObject::Kind::Pen;
        // A negative width counts as 0. Only the x word of the width is used.
        o.pen =
            penFromStyle(r.u(F::penStyle), std::max<int>(r.p(F::widthX), 0), r.u32(F::colorRef));
        // Records name an object only by its slot number, so a creation record must fill the slot
        // the file counts on. Skipping one would make later selections pick the wrong object.
        objects_.put(objects_.lowestFree(), std::move(o));
    }

    void createBrushIndirect(const Record& r) {
        using F = wmf::CreateBrushIndirect;
        PictureObject o;
        o.kind = PictureObject::Kind::Brush;
        o.brush = brushFromLogBrush(r.u(F::brushStyle), r.u32(F::colorRef), r.u(F::brushHatch));
        objects_.put(objects_.lowestFree(), std::move(o));
    }

    void createFontIndirect(const Record& r) {
        using F = wmf::CreateFontIndirect;
        using wmf::paramByte;
        // These are byte offsets in the record, so the word indices go through paramByte: height
        // is at byte 6 and weight at byte 14. The flags are byte offsets already.
        constexpr LogFontOffsets kLogFont{
            paramByte(F::height), paramByte(F::width), paramByte(F::escapement),
            paramByte(F::weight), F::italicByte,       F::underlineByte,
            F::strikeOutByte,     F::charSetByte,      F::pitchAndFamilyByte,
            F::kNumberSize};
        const ByteView& b = r.bytes;
        PictureObject o;
        o.kind = PictureObject::Kind::Font;
        o.logFont = logFontAt(b, kLogFont);
        std::string face;
        // The name ends at a zero byte, after 32 bytes or with the record, whichever comes first.
        // The table guarantees only 24 bytes, which is where the name starts, so the name may be
        // missing altogether.
        for (std::size_t i = F::faceNameByte;
             i < b.size() && i < F::faceNameByte + F::kFaceNameBytes && b.u8(i) != 0; ++i) {
            face += static_cast<char>(b.u8(i));
        }
        o.logFont.faceName = ansiToUtf8(face);
        objects_.put(objects_.lowestFree(), std::move(o));
    }

    void dibCreatePatternBrush(const Record& r) {
        PictureObject o;
        o.kind = PictureObject::Kind::Brush;
        if (auto image = packedDib(r, wmf::paramByte(wmf::DibCreatePatternBrush::target))) {
            o.brush.pattern = std::make_shared<const gdi::Image32>(std::move(*image));
        }
        // The brush takes its slot even when the bitmap cannot be read; it then has no pattern,
        // but the numbers of later objects stay right.
        objects_.put(objects_.lowestFree(), std::move(o));
    }

    /// Objects we do not draw with still take their slot.
    void createPlaceholder(const Record& /*r*/) {
        // For example, a file that creates a pen, a palette and a brush selects the brush as
        // object 2. Without an entry for the palette it would sit in slot 1.
        objects_.put(objects_.lowestFree(), PictureObject{});
    }

    // The mode is kept in window_ so that it is saved and restored with the window, and so that
    // selectObject can pass it on with the object.
    void setRop2(const Record& r) { setRop2Value(s_, window_.rop2, r.u(wmf::ValueRecord::value)); }

    void selectObject(const Record& r) {
        // A number whose slot holds no object changes nothing, so the earlier selection stays.
        if (PictureObject* o = objects_.find(r.u(wmf::ValueRecord::value))) {
            applyTransform();
            selectPictureObject(s_, *o, window_.rop2, transform());
        }
    }

    // This frees the slot, and a later creation record may take it again.
    void deleteObject(const Record& r) { objects_.erase(r.u(wmf::ValueRecord::value)); }

    // The rectangle is turned into device bounds here with the current window mapping, so the
    // transform set on the surface is not needed and applyTransform is not called.
    template <BoxCall clip>
    void clipRect(const Record& r) {
        (s_.*clip)(deviceBounds(transform(), rectFromBottomRightTopLeft(r, wmf::RectRecord::rect)));
    }

    void patBlt(const Record& r) {
        using F = wmf::PatBlt;
        applyTransform();
        const int x = r.p(F::xLeft), y = r.p(F::yLeft), w = r.p(F::width), h = r.p(F::height);
        s_.patBlt({x, y, x + w, y + h}, r.u32(F::rasterOperation));
    }

    /// DibBitBlt and DibStretchBlt; without a bitmap the record is a pattern blit, one
    /// reserved word longer than the fixed part of the bitmap form and nothing after it.
    template <class WithBitmap, class NoBitmap>
    void dibBlt(const Record& r) {
        const std::uint32_t rop = r.u32(WithBitmap::rasterOperation);
        // The exact length tells the forms apart. DibBitBlt has 8 words before its bitmap and 9 in
        // all without one; the single word left over could not hold a bitmap header. For
        // DibStretchBlt the numbers are 10 and 11.
        const bool noBitmap = r.params() == NoBitmap::kWords;
        const gdi::Rect dest = noBitmap ? bltDest<NoBitmap>(r) : bltDest<WithBitmap>(r);
        applyTransform();
        if (noBitmap) {
            s_.patBlt(dest, rop);
            return;
        }
        const int ySrc = r.p(WithBitmap::ySrc), xSrc = r.p(WithBitmap::xSrc);
        int srcH = dest.bottom - dest.top, srcW = dest.right - dest.left;
        // DibBitBlt has no source size in its layout, so the source is as large as the
        // destination: width 5 from xSrc 2 covers 2 to 7. For DibStretchBlt the record's own size
        // replaces that.
        if constexpr (requires { WithBitmap::srcHeight; }) {
            srcH = r.p(WithBitmap::srcHeight);
            srcW = r.p(WithBitmap::srcWidth);
        }
        if (const auto image = packedDib(r, wmf::paramByte(WithBitmap::target))) {
            s_.stretchBlt(dest, *image, {xSrc, ySrc, xSrc + srcW, ySrc + srcH}, rop);
        }
    }

    void stretchDib(const Record& r) {
        using F = wmf::StretchDib;
        const std::uint32_t rop = r.u32(F::rasterOperation);
        const int srcH = r.p(F::srcHeight), srcW = r.p(F::srcWidth), ySrc = r.p(F::ySrc),
                  xSrc = r.p(F::xSrc);
        const int h = r.p(F::destHeight), w = r.p(F::destWidth), y = r.p(F::yDest),
                  x = r.p(F::xDest);
        const std::size_t dibAt = wmf::paramByte(F::target);
        const auto image = packedDib(r, dibAt);
        if (!image) {
            return;
        }
        // In a bottom-up bitmap ySrc counts from the bottom row, while the image is addressed from
        // the top. With a height of 100, ySrc 10 and srcH 30, the part starts at row 100 - 10 - 30
        // = 60.
        const int top = dibIsBottomUp(r.bytes, dibAt) ? image->height - ySrc - srcH : ySrc;
        applyTransform();
        s_.stretchBlt({x, y, x + w, y + h}, *image, {xSrc, top, xSrc + srcW, top + srcH}, rop);
    }

    void setDibToDev(const Record& r) {
        using F = wmf::SetDibToDev;
        const int ySrc = r.p(F::ySrc), xSrc = r.p(F::xSrc), h = r.p(F::height), w = r.p(F::width),
                  y = r.p(F::yDest), x = r.p(F::xDest);
        const std::size_t dibAt = wmf::paramByte(F::target);
        const auto image = packedDib(r, dibAt);
        if (!image) {
            return;
        }
        const int top = dibIsBottomUp(r.bytes, dibAt) ? image->height - ySrc - h : ySrc;
        applyTransform();
        // There is no scaling in the record's own units: one width and height serve for source and
        // destination. The record has no raster operation, so a plain copy is used.
        s_.stretchBlt({x, y, x + w, y + h}, *image, {xSrc, top, xSrc + w, top + h}, gdi::SRCCOPY);
    }

    // Borrowed from the caller, so the surface must outlive the player.
    gdi::Surface& s_;
    ByteView file_;
    WmfHeader header_;
    gdi::Rect dest_;
    WindowState window_;
    SavedLevels<WindowState> saved_;
    PictureObjectTable objects_;
    // The last transform passed on by applyTransform, before bounding. It means something only
    // while appliedValid_ is true, so code that changes the surface's transform in another way
    // must clear that flag.
    gdi::Transform applied_;
    bool appliedValid_ = false;
};

using WmfRow = RecordHandler<WmfPlayer, Record>;

/// A row for the records of `function`, whose parameters `Layout` gives.
template <typename Layout>
constexpr WmfRow kind(Meta function, std::string_view name, WmfRow::Handle handle) {
    // Turns the layout's word count into the shortest record the table lets through: 4 words for
    // ScaleWindowExt make 6 + 2 * 4 = 14 bytes. Layouts with a variable part, such as TextOut,
    // count only the fixed words, and their handlers check the rest.
    return {{function, name, wmf::paramByte(Layout::kWords)}, handle};
}

/// The record types the player reads. The others (mapping modes and viewports, since the
/// destination is the viewport; escapes, palettes and regions) draw nothing here.
struct WmfRecordTable {
    using P = WmfPlayer;
    using S = gdi::Surface;
    using Value = wmf::ValueRecord;
    using Color = wmf::ColorRecord;

    // Built at compile time and sorted by RecordTable, so the rows may stand in whatever order
    // reads best. A new record type needs its number in Meta, a layout whose kWords covers each
    // field its handler reads unchecked, and a row here.
    static constexpr RecordTable kTable{std::array{
        kind<wmf::NoParameters>(metaSaveDc, "META_SAVEDC", &P::saveDc),
        kind<wmf::NoParameters>(metaCreatePalette, "META_CREATEPALETTE", &P::createPlaceholder),
        kind<Value>(metaSetBkMode, "META_SETBKMODE", &P::setting<&setBkModeValue>),
        kind<Value>(metaSetRop2, "META_SETROP2", &P::setRop2),
        kind<Value>(metaSetPolyFillMode, "META_SETPOLYFILLMODE",
                    &P::setting<&setPolyFillModeValue>),
        kind<Value>(metaSetStretchBltMode, "META_SETSTRETCHBLTMODE",
                    &P::setting<&setStretchBltModeValue>),
        kind<Value>(metaRestoreDc, "META_RESTOREDC", &P::restoreDc),
        kind<Value>(metaSelectObject, "META_SELECTOBJECT", &P::selectObject),
        kind<Value>(metaSetTextAlign, "META_SETTEXTALIGN", &P::setting<&setTextAlignValue>),
        kind<wmf::DibCreatePatternBrush>(metaDibCreatePatternBrush, "META_DIBCREATEPATTERNBRUSH",
                                         &P::dibCreatePatternBrush),
        kind<Value>(metaDeleteObject, "META_DELETEOBJECT", &P::deleteObject),
        kind<wmf::NoParameters>(metaCreatePatternBrush, "META_CREATEPATTERNBRUSH",
                                &P::createPlaceholder),
        kind<Color>(metaSetBkColor, "META_SETBKCOLOR", &P::colorSetting<&setBkColorValue>),
        kind<Color>(metaSetTextColor, "META_SETTEXTCOLOR", &P::colorSetting<&setTextColorValue>),
        kind<wmf::PointRecord>(metaSetWindowOrg, "META_SETWINDOWORG", &P::setWindowOrg),
        kind<wmf::PointRecord>(metaSetWindowExt, "META_SETWINDOWEXT", &P::setWindowExt),
        kind<wmf::PointRecord>(metaOffsetWindowOrg, "META_OFFSETWINDOWORG", &P::offsetWindowOrg),
        kind<wmf::PointRecord>(metaLineTo, "META_LINETO", &P::lineTo),
        kind<wmf::PointRecord>(metaMoveTo, "META_MOVETO", &P::moveTo),
        kind<wmf::CreatePenIndirect>(metaCreatePenIndirect, "META_CREATEPENINDIRECT",
                                     &P::createPenIndirect),
        kind<wmf::CreateFontIndirect>(metaCreateFontIndirect, "META_CREATEFONTINDIRECT",
                                      &P::createFontIndirect),
        kind<wmf::CreateBrushIndirect>(metaCreateBrushIndirect, "META_CREATEBRUSHINDIRECT",
                                       &P::createBrushIndirect),
        kind<wmf::PolyRecord>(metaPolygon, "META_POLYGON", &P::poly<&S::polygon>),
        kind<wmf::PolyRecord>(metaPolyline, "META_POLYLINE", &P::poly<&S::polyline>),
        kind<wmf::ScaleWindowExt>(metaScaleWindowExt, "META_SCALEWINDOWEXT", &P::scaleWindowExt),
        kind<wmf::RectRecord>(metaExcludeClipRect, "META_EXCLUDECLIPRECT",
                              &P::clipRect<&S::excludeClipRect>),
        kind<wmf::RectRecord>(metaIntersectClipRect, "META_INTERSECTCLIPRECT",
                              &P::clipRect<&S::intersectClipRect>),
        kind<wmf::RectRecord>(metaEllipse, "META_ELLIPSE", &P::box<&S::ellipse>),
        kind<wmf::RectRecord>(metaRectangle, "META_RECTANGLE", &P::box<&S::rectangle>),
        kind<wmf::TextOut>(metaTextOut, "META_TEXTOUT", &P::textOut),
        kind<wmf::PolyPolygon>(metaPolyPolygon, "META_POLYPOLYGON", &P::polyPolygon),
        kind<wmf::RoundRect>(metaRoundRect, "META_ROUNDRECT", &P::roundRect),
        kind<wmf::PatBlt>(metaPatBlt, "META_PATBLT", &P::patBlt),
        kind<wmf::NoParameters>(metaCreateRegion, "META_CREATEREGION", &P::createPlaceholder),
        kind<wmf::ArcRecord>(metaArc, "META_ARC", &P::arcShape<ArcShape::Arc>),
        kind<wmf::ArcRecord>(metaPie, "META_PIE", &P::arcShape<ArcShape::Pie>),
        kind<wmf::ArcRecord>(metaChord, "META_CHORD", &P::arcShape<ArcShape::Chord>),
        kind<wmf::DibBitBlt>(metaDibBitBlt, "META_DIBBITBLT",
                             &P::dibBlt<wmf::DibBitBlt, wmf::DibBitBltNoBitmap>),
        kind<wmf::ExtTextOut>(metaExtTextOut, "META_EXTTEXTOUT", &P::extTextOut),
        kind<wmf::DibStretchBlt>(metaDibStretchBlt, "META_DIBSTRETCHBLT",
                                 &P::dibBlt<wmf::DibStretchBlt, wmf::DibStretchBltNoBitmap>),
        kind<wmf::SetDibToDev>(metaSetDibToDev, "META_SETDIBTODEV", &P::setDibToDev),
        kind<wmf::StretchDib>(metaStretchDib, "META_STRETCHDIB", &P::stretchDib),
    }};

    static constexpr auto kTypes = kTable.types();
};

void WmfPlayer::play() {
    // The level returned here is restored after the last record, so that the picture's settings,
    // and any SaveDC it never matched, do not stay on the caller's surface.
    const int level = beginPicture(s_, dest_);
    applyTransform();
    forEachRecord(file_, header_.recordsAt, [this](std::uint16_t function, const Record& r) {
        WmfRecordTable::kTable.play(*this, function, r, r.bytes.size());
        // Playing goes on after a record that was unknown or too short; only forEachRecord's own
        // checks end it early.
        return true;
    });
    s_.restore(level);
}

} // namespace

// Accepts a file with or without the placeable header and returns nullopt when the standard header
// is not as expected. The box and natural size come from the placeable header if there is one,
// otherwise from the window records.
std::optional<WmfHeader> readWmfHeader(const ByteView& file) {
    WmfHeader h;
    std::size_t at = 0;
    using Placeable = wmf::PlaceableHeader;
    using Meta = wmf::MetaHeader;
    if (file.u32(Placeable::key) == kPlaceableKey) {
        if (!file.contains(0, Placeable::kSize)) {
            return std::nullopt;
        }
        h.placeable = true;
        h.box = gdi::Rect{file.i16(Placeable::left), file.i16(Placeable::top),
                          file.i16(Placeable::right), file.i16(Placeable::bottom)};
        h.unitsPerInch = file.u16(Placeable::inch);
        at = Placeable::kSize;
    }
    // The standard header: type 1 (memory) or 2 (disk), 9 words long.
    const std::uint16_t type = file.u16(at + Meta::mtType);
    if (!file.contains(at, Meta::kSize) || (type != 1 && type != 2) ||
        file.u16(at + Meta::mtHeaderSize) != Meta::kHeaderWords) {
        return std::nullopt;
    }
    // The records start at byte 18, or at byte 22 + 18 = 40 behind a placeable header.
    h.recordsAt = at + Meta::kSize;
    if (h.placeable) {
        // A resolution of 0 would divide by zero below, so 1440 units to the inch stand in for it.
        const int inch = h.unitsPerInch > 0 ? h.unitsPerInch : 1440;
        auto pixels = [inch](int units) {
            // Converts to pixels at 96 to the inch: 2880 units at 1440 to the inch give 2880 * 96
            // / 1440 = 192. The absolute value allows for boxes stored with their edges swapped.
            return static_cast<int>(std::lround(std::abs(units) * 96.0 / inch));
        };
        h.naturalSize = {pixels(h.box.width()), pixels(h.box.height())};
    } else {
        // Without the placeable header the picture's extent is what its window says.
        bool haveOrigin = false;
        forEachRecord(
            file, h.recordsAt, [&h, &haveOrigin](std::uint16_t function, const Record& r) {
                using Xy = wmf::PointRecord;
                // This scan does not go through the table, so it must check the length itself
                // before it reads the two words. The first origin counts and later ones are
                // ignored.
                if (function == metaSetWindowOrg && r.params() >= Xy::kWords && !haveOrigin) {
                    h.box.left = r.p(Xy::x);
                    h.box.top = r.p(Xy::y);
                    haveOrigin = true;
                } else if (function == metaSetWindowExt && r.params() >= Xy::kWords) {
                    // The extent is added to the origin found so far, and the scan stops at the
                    // first one. Origin (10, 20) and extent (300, 200) give a box from (10, 20) to
                    // (310, 220). An origin that comes after the extent is not seen here, though
                    // it still takes effect during play.
                    h.box.right = h.box.left + r.p(Xy::x);
                    h.box.bottom = h.box.top + r.p(Xy::y);
                    return false;
                }
                return true;
            });
        // Without a resolution to convert by, the window's units are taken as they are. An extent
        // may be negative to flip an axis, hence the absolute values.
        h.naturalSize = {std::abs(h.box.width()), std::abs(h.box.height())};
    }
    return h;
}

void playWmf(gdi::Surface& surface, const ByteView& file, const WmfHeader& header,
             const gdi::Rect& dest) {
    WmfPlayer(surface, file, header, dest).play();
}

std::span<const MetafileRecordType> wmfRecordTypes() {
    // The span points to a static array, so it stays valid for the whole run of the program.
    return WmfRecordTable::kTypes;
}

} // namespace platform
