#include "platform/pictures/WmfPlayer.h"

#include "platform/core/TextCodec.h"
#include "platform/gdi/Surface.h"
#include "platform/pictures/Dib.h"
#include "platform/pictures/PlayerSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace platform {

namespace {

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

constexpr std::uint32_t PlaceableKey = 0x9AC6CDD7;
constexpr std::size_t PlaceableSize = 22;
constexpr std::size_t MaxSavedLevels = 256;

/// One record: its bytes from the size field on, parameters as 16-bit words from byte 6.
struct Record {
    ByteView bytes;
    std::size_t params() const { return (bytes.size() - 6) / 2; }
    std::int16_t p(std::size_t i) const { return bytes.i16(6 + 2 * i); }
    std::uint16_t u(std::size_t i) const { return bytes.u16(6 + 2 * i); }
    std::uint32_t u32(std::size_t i) const { return bytes.u32(6 + 2 * i); }
};

struct WindowState {
    double orgX = 0, orgY = 0, extX = 1, extY = 1;
    gdi::TPenMode rop2 = gdi::pmCopy;
};

template <typename F>
void forEachRecord(const ByteView& file, std::size_t at, F&& visit) {
    while (file.contains(at, 6)) {
        const std::uint64_t bytes = std::uint64_t{file.u32(at)} * 2;
        const std::uint16_t function = file.u16(at + 4);
        if (bytes < 6 || bytes > file.size() - at || function == metaEof) {
            break;
        }
        if (!visit(function, Record{file.sub(at, static_cast<std::size_t>(bytes))})) {
            break;
        }
        at += static_cast<std::size_t>(bytes);
    }
}

class WmfPlayer {
public:
    WmfPlayer(gdi::Surface& surface, const ByteView& file, const WmfHeader& header,
              const gdi::Rect& dest)
        : s_(surface)
        , file_(file)
        , header_(header)
        , dest_(dest) {
        window_.orgX = header.box.left;
        window_.orgY = header.box.top;
        window_.extX = header.box.width() != 0 ? header.box.width() : dest.width();
        window_.extY = header.box.height() != 0 ? header.box.height() : dest.height();
    }

    void play() {
        const int level = s_.save();
        s_.setPen(gdi::Pen{gdi::psSolid, gdi::pmCopy, 0, gdi::clBlack});
        s_.setBrush(gdi::Brush{});
        s_.selectFont(nullptr);
        s_.setTextColor(gdi::clBlack);
        s_.setBkColor(gdi::clWhite);
        s_.setBkMode(gdi::BkMode::Opaque);
        s_.setTextAlign({});
        s_.setPolyFillMode(gdi::PolyFillMode::Alternate);
        s_.setStretchMode(gdi::StretchMode::ColorOnColor);
        s_.setWorldTransform({});
        s_.intersectClipRect(dest_.normalized());
        applyTransform();
        s_.moveTo({0, 0});
        forEachRecord(file_, header_.recordsAt, [this](std::uint16_t function, const Record& r) {
            dispatch(function, r);
            return true;
        });
        s_.restore(level);
    }

private:
    gdi::Transform transform() const {
        const double sx = window_.extX != 0 ? dest_.width() / window_.extX : 1;
        const double sy = window_.extY != 0 ? dest_.height() / window_.extY : 1;
        return {sx, 0, 0, sy, dest_.left - window_.orgX * sx, dest_.top - window_.orgY * sy};
    }
    void applyTransform() {
        const gdi::Transform t = transform();
        if (!appliedValid_ || !(applied_ == t)) {
            s_.setWorldTransform(t);
            applied_ = t;
            appliedValid_ = true;
        }
    }

    static gdi::Rect rectFromBottomRightTopLeft(const Record& r, std::size_t first) {
        return {r.p(first + 3), r.p(first + 2), r.p(first + 1), r.p(first)};
    }

    /// `count` points (x, y words) from word `first`; empty when they do not fit the record.
    static std::vector<gdi::Point> points(const Record& r, std::size_t first, std::size_t count) {
        if (first > r.params() || count > (r.params() - first) / 2) {
            return {};
        }
        std::vector<gdi::Point> out(count);
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = {r.p(first + 2 * i), r.p(first + 2 * i + 1)};
        }
        return out;
    }

    void dispatch(std::uint16_t function, const Record& r) {
        const std::size_t n = r.params();
        switch (function) {
        case metaSaveDc:
            if (saved_.size() < MaxSavedLevels) {
                saved_.push_back(window_);
                s_.save();
            } else {
                ++ignoredSaves_;
            }
            break;
        case metaRestoreDc:
            if (n >= 1) {
                restoreDc(r.p(0));
            }
            break;
        case metaSetBkMode:
            if (n >= 1) {
                s_.setBkMode(r.u(0) == 1 ? gdi::BkMode::Transparent : gdi::BkMode::Opaque);
            }
            break;
        case metaSetRop2:
            if (n >= 1) {
                if (const auto mode = penModeFromRop2(r.u(0))) {
                    window_.rop2 = *mode;
                    gdi::Pen pen = s_.pen();
                    pen.mode = *mode;
                    s_.setPen(pen);
                }
            }
            break;
        case metaSetPolyFillMode:
            if (n >= 1) {
                s_.setPolyFillMode(r.u(0) == 2 ? gdi::PolyFillMode::Winding
                                               : gdi::PolyFillMode::Alternate);
            }
            break;
        case metaSetStretchBltMode:
            if (n >= 1) {
                s_.setStretchMode(r.u(0) == 4 ? gdi::StretchMode::Halftone
                                              : gdi::StretchMode::ColorOnColor);
            }
            break;
        case metaSetTextAlign:
            if (n >= 1) {
                s_.setTextAlign(gdi::TextAlign::fromFlags(r.u(0)));
            }
            break;
        case metaSetBkColor:
            if (n >= 2) {
                s_.setBkColor(r.u32(0) & 0xFFFFFF);
            }
            break;
        case metaSetTextColor:
            if (n >= 2) {
                s_.setTextColor(r.u32(0) & 0xFFFFFF);
            }
            break;
        case metaSetWindowOrg:
            if (n >= 2) {
                window_.orgY = r.p(0);
                window_.orgX = r.p(1);
            }
            break;
        case metaOffsetWindowOrg:
            if (n >= 2) {
                window_.orgY += r.p(0);
                window_.orgX += r.p(1);
            }
            break;
        case metaSetWindowExt:
            if (n >= 2 && r.p(0) != 0 && r.p(1) != 0) {
                window_.extY = r.p(0);
                window_.extX = r.p(1);
            }
            break;
        case metaScaleWindowExt:
            if (n >= 4 && r.p(0) != 0 && r.p(2) != 0 && r.p(1) != 0 && r.p(3) != 0) {
                window_.extY = window_.extY * r.p(1) / r.p(0);
                window_.extX = window_.extX * r.p(3) / r.p(2);
            }
            break;
        case metaMoveTo:
        case metaLineTo:
            if (n >= 2) {
                applyTransform();
                const gdi::Point p{r.p(1), r.p(0)};
                if (function == metaMoveTo) {
                    s_.moveTo(p);
                } else {
                    s_.lineTo(p);
                }
            }
            break;
        case metaPolygon:
        case metaPolyline:
            if (n >= 1) {
                const std::vector<gdi::Point> pts =
                    points(r, 1, static_cast<std::uint16_t>(r.p(0)));
                if (!pts.empty()) {
                    applyTransform();
                    if (function == metaPolygon) {
                        s_.polygon(pts);
                    } else {
                        s_.polyline(pts);
                    }
                }
            }
            break;
        case metaPolyPolygon:
            polyPolygon(r);
            break;
        case metaRectangle:
        case metaEllipse:
            if (n >= 4) {
                applyTransform();
                const gdi::Rect box = rectFromBottomRightTopLeft(r, 0);
                if (function == metaRectangle) {
                    s_.rectangle(box);
                } else {
                    s_.ellipse(box);
                }
            }
            break;
        case metaRoundRect:
            if (n >= 6) {
                applyTransform();
                s_.roundRect(rectFromBottomRightTopLeft(r, 2), r.p(1), r.p(0));
            }
            break;
        case metaArc:
        case metaPie:
        case metaChord:
            if (n >= 8) {
                applyTransform();
                const gdi::Rect box = rectFromBottomRightTopLeft(r, 4);
                const gdi::Point start{r.p(3), r.p(2)};
                const gdi::Point end{r.p(1), r.p(0)};
                if (function == metaArc) {
                    s_.arc(box, start, end);
                } else if (function == metaPie) {
                    s_.pie(box, start, end);
                } else {
                    s_.chord(box, start, end);
                }
            }
            break;
        case metaTextOut:
            textOut(r);
            break;
        case metaExtTextOut:
            extTextOut(r);
            break;
        case metaCreatePenIndirect:
            if (n >= 5) {
                PictureObject o;
                o.kind = PictureObject::Kind::Pen;
                o.pen = penFromStyle(r.u(0), std::max<int>(r.p(1), 0), r.u32(3));
                objects_.put(objects_.lowestFree(), std::move(o));
            }
            break;
        case metaCreateBrushIndirect:
            if (n >= 4) {
                PictureObject o;
                o.kind = PictureObject::Kind::Brush;
                o.brush = brushFromLogBrush(r.u(0), r.u32(1), r.u(3));
                objects_.put(objects_.lowestFree(), std::move(o));
            }
            break;
        case metaCreateFontIndirect:
            createFont(r);
            break;
        case metaDibCreatePatternBrush:
            if (n >= 2) {
                PictureObject o;
                o.kind = PictureObject::Kind::Brush;
                if (auto image = packedDib(r, 10)) {
                    o.brush.pattern = std::make_shared<const gdi::Image32>(std::move(*image));
                }
                objects_.put(objects_.lowestFree(), std::move(o));
            }
            break;
        case metaCreatePatternBrush:
        case metaCreatePalette:
        case metaCreateRegion:
            // Objects we do not draw with still take their slot.
            objects_.put(objects_.lowestFree(), PictureObject{});
            break;
        case metaSelectObject:
            if (n >= 1) {
                if (PictureObject* o = objects_.find(r.u(0))) {
                    applyTransform();
                    selectPictureObject(s_, *o, window_.rop2);
                }
            }
            break;
        case metaDeleteObject:
            if (n >= 1) {
                objects_.erase(r.u(0));
            }
            break;
        case metaExcludeClipRect:
        case metaIntersectClipRect:
            if (n >= 4) {
                const gdi::Rect box = deviceBounds(transform(), rectFromBottomRightTopLeft(r, 0));
                if (function == metaExcludeClipRect) {
                    s_.excludeClipRect(box);
                } else {
                    s_.intersectClipRect(box);
                }
            }
            break;
        case metaPatBlt:
            if (n >= 6) {
                applyTransform();
                const int x = r.p(5), y = r.p(4), w = r.p(3), h = r.p(2);
                s_.patBlt({x, y, x + w, y + h}, r.u32(0));
            }
            break;
        case metaDibBitBlt:
            dibBlt(r, false);
            break;
        case metaDibStretchBlt:
            dibBlt(r, true);
            break;
        case metaStretchDib:
            stretchDib(r);
            break;
        case metaSetDibToDev:
            setDibToDev(r);
            break;
        default:
            // Mapping modes and viewports (the destination is the viewport), escapes,
            // palettes and regions draw nothing here.
            break;
        }
    }

    void restoreDc(int level) {
        std::int64_t back = level < 0 ? -std::int64_t{level} : 0;
        if (back > 0 && ignoredSaves_ > 0) {
            const std::int64_t skipped = std::min<std::int64_t>(back, std::int64_t(ignoredSaves_));
            ignoredSaves_ -= static_cast<std::size_t>(skipped);
            back -= skipped;
        }
        if (back < 1 || back > std::int64_t(saved_.size())) {
            return;
        }
        window_ = saved_[saved_.size() - static_cast<std::size_t>(back)];
        saved_.resize(saved_.size() - static_cast<std::size_t>(back));
        s_.restore(-static_cast<int>(back));
        appliedValid_ = false;
    }

    void polyPolygon(const Record& r) {
        if (r.params() < 1) {
            return;
        }
        const std::size_t polys = r.u(0);
        if (polys > r.params() - 1) {
            return;
        }
        std::vector<int> counts(polys);
        std::size_t total = 0;
        for (std::size_t i = 0; i < polys; ++i) {
            counts[i] = r.u(1 + i);
            total += static_cast<std::size_t>(counts[i]);
        }
        const std::vector<gdi::Point> pts = points(r, 1 + polys, total);
        if (pts.empty()) {
            return;
        }
        applyTransform();
        s_.polyPolygon(pts, counts);
    }

    void drawText(gdi::Point origin, std::string_view ansi, gdi::TextOutOptions options) {
        extTextOutUpright(s_, transform(), origin, ansiToUtf8(ansi), options);
        appliedValid_ = false;
    }

    void textOut(const Record& r) {
        if (r.params() < 1) {
            return;
        }
        const std::size_t count = r.u(0);
        const std::size_t stringWords = (count + 1) / 2;
        if (r.params() < 1 + stringWords + 2) {
            return;
        }
        const auto* text = reinterpret_cast<const char*>(r.bytes.data() + 8);
        const gdi::Point origin{r.p(1 + stringWords + 1), r.p(1 + stringWords)};
        drawText(origin, std::string_view(text, count), {});
    }

    void extTextOut(const Record& r) {
        if (r.params() < 4) {
            return;
        }
        const gdi::Point origin{r.p(1), r.p(0)};
        const std::size_t count = r.u(2);
        const std::uint16_t options = r.u(3);
        std::size_t at = 4;
        gdi::TextOutOptions to;
        if ((options & 0x6) != 0) {
            if (r.params() < 8) {
                return;
            }
            to.rect = {r.p(4), r.p(5), r.p(6), r.p(7)};
            to.opaque = (options & 0x2) != 0;
            to.clipped = (options & 0x4) != 0;
            at = 8;
        }
        const std::size_t stringWords = (count + 1) / 2;
        if (r.params() < at + stringWords) {
            return;
        }
        const auto* text = reinterpret_cast<const char*>(r.bytes.data() + 6 + 2 * at);
        std::vector<int> dx;
        if (r.params() >= at + stringWords + count) {
            dx.resize(count);
            for (std::size_t i = 0; i < count; ++i) {
                dx[i] = r.p(at + stringWords + i);
            }
            to.advances = dx;
        }
        drawText(origin, std::string_view(text, count), to);
    }

    void createFont(const Record& r) {
        if (r.params() < 9) {
            return;
        }
        PictureObject o;
        o.kind = PictureObject::Kind::Font;
        gdi::LogFont& f = o.logFont;
        f.height = r.p(0);
        f.width = r.p(1);
        f.escapement = r.p(2);
        f.weight = r.p(4);
        const ByteView& b = r.bytes;
        f.italic = b.u8(16) != 0;
        f.underline = b.u8(17) != 0;
        f.strikeOut = b.u8(18) != 0;
        f.charSet = b.u8(19);
        f.pitch = pitchFromPitchAndFamily(b.u8(23));
        std::string face;
        for (std::size_t i = 24; i < b.size() && i < 24 + 32 && b.u8(i) != 0; ++i) {
            face += static_cast<char>(b.u8(i));
        }
        f.faceName = ansiToUtf8(face);
        objects_.put(objects_.lowestFree(), std::move(o));
    }

    /// A packed DIB from byte `at` of the record to its end.
    static std::optional<gdi::Image32> packedDib(const Record& r, std::size_t at) {
        const ByteView dib = r.bytes.from(at);
        const std::size_t header = dibHeaderAndColoursSize(dib.span());
        if (header == 0 || header > dib.size()) {
            return std::nullopt;
        }
        return recordDib(r.bytes, at, header, at + header, dib.size() - header);
    }

    void dibBlt(const Record& r, bool stretch) {
        // Without a bitmap the record is a pattern blit and carries one reserved word.
        const std::size_t words = stretch ? 10 : 8;
        const bool noBitmap = r.params() == words + 1;
        if (r.params() < words) {
            return;
        }
        const std::uint32_t rop = r.u32(0);
        std::size_t i = 2;
        int srcH = 0, srcW = 0;
        if (stretch) {
            srcH = r.p(i++);
            srcW = r.p(i++);
        }
        const int ySrc = r.p(i++), xSrc = r.p(i++);
        if (noBitmap) {
            ++i;
        }
        const int h = r.p(i++), w = r.p(i++), y = r.p(i++), x = r.p(i++);
        if (!stretch) {
            srcH = h;
            srcW = w;
        }
        const gdi::Rect dest{x, y, x + w, y + h};
        applyTransform();
        if (noBitmap) {
            s_.patBlt(dest, rop);
            return;
        }
        if (const auto image = packedDib(r, 6 + 2 * i)) {
            s_.stretchBlt(dest, *image, {xSrc, ySrc, xSrc + srcW, ySrc + srcH}, rop);
        }
    }

    void stretchDib(const Record& r) {
        if (r.params() < 11) {
            return;
        }
        const std::uint32_t rop = r.u32(0);
        const int srcH = r.p(3), srcW = r.p(4), ySrc = r.p(5), xSrc = r.p(6);
        const int h = r.p(7), w = r.p(8), y = r.p(9), x = r.p(10);
        const auto image = packedDib(r, 28);
        if (!image) {
            return;
        }
        const int top = dibIsBottomUp(r.bytes, 28) ? image->height - ySrc - srcH : ySrc;
        applyTransform();
        s_.stretchBlt({x, y, x + w, y + h}, *image, {xSrc, top, xSrc + srcW, top + srcH}, rop);
    }

    void setDibToDev(const Record& r) {
        if (r.params() < 9) {
            return;
        }
        const int ySrc = r.p(3), xSrc = r.p(4), h = r.p(5), w = r.p(6), y = r.p(7), x = r.p(8);
        const auto image = packedDib(r, 24);
        if (!image) {
            return;
        }
        const int top = dibIsBottomUp(r.bytes, 24) ? image->height - ySrc - h : ySrc;
        applyTransform();
        s_.stretchBlt({x, y, x + w, y + h}, *image, {xSrc, top, xSrc + w, top + h}, gdi::SRCCOPY);
    }

    gdi::Surface& s_;
    ByteView file_;
    WmfHeader header_;
    gdi::Rect dest_;
    WindowState window_;
    std::vector<WindowState> saved_;
    std::size_t ignoredSaves_ = 0;
    PictureObjectTable objects_;
    gdi::Transform applied_;
    bool appliedValid_ = false;
};

} // namespace

std::optional<WmfHeader> readWmfHeader(const ByteView& file) {
    WmfHeader h;
    std::size_t at = 0;
    if (file.u32(0) == PlaceableKey) {
        if (!file.contains(0, PlaceableSize)) {
            return std::nullopt;
        }
        h.placeable = true;
        h.box = gdi::Rect{file.i16(6), file.i16(8), file.i16(10), file.i16(12)};
        h.unitsPerInch = file.u16(14);
        at = PlaceableSize;
    }
    // The standard header: type 1 (memory) or 2 (disk), 9 words long.
    const std::uint16_t type = file.u16(at);
    if (!file.contains(at, 18) || (type != 1 && type != 2) || file.u16(at + 2) != 9) {
        return std::nullopt;
    }
    h.recordsAt = at + 18;
    if (h.placeable) {
        const int inch = h.unitsPerInch > 0 ? h.unitsPerInch : 1440;
        auto pixels = [inch](int units) {
            return static_cast<int>(std::lround(std::abs(units) * 96.0 / inch));
        };
        h.naturalSize = {pixels(h.box.width()), pixels(h.box.height())};
    } else {
        // Without the placeable header the picture's extent is what its window says.
        bool haveOrigin = false;
        forEachRecord(file, h.recordsAt,
                      [&h, &haveOrigin](std::uint16_t function, const Record& r) {
                          if (function == metaSetWindowOrg && r.params() >= 2 && !haveOrigin) {
                              h.box.left = r.p(1);
                              h.box.top = r.p(0);
                              haveOrigin = true;
                          } else if (function == metaSetWindowExt && r.params() >= 2) {
                              h.box.right = h.box.left + r.p(1);
                              h.box.bottom = h.box.top + r.p(0);
                              return false;
                          }
                          return true;
                      });
        h.naturalSize = {std::abs(h.box.width()), std::abs(h.box.height())};
    }
    return h;
}

void playWmf(gdi::Surface& surface, const ByteView& file, const WmfHeader& header,
             const gdi::Rect& dest) {
    WmfPlayer(surface, file, header, dest).play();
}

} // namespace platform
