/*
 * Turns the numeric codes and raw fields of metafile records into surface state, and bounds what a
 * record can ask for before it reaches the drawing calls. A picture starts with beginPicture; its
 * records then fill a PictureObjectTable, and selectPictureObject puts an entry on the surface,
 * creating its font on first use. The raster mode travels separately from the pens: setRop2Value
 * stores it with the caller, who passes it back at each selection. Coordinates and font sizes are
 * limited in logical units, by dividing a device limit by transformScale, so the limits depend on
 * the transform in force.
 */
#include "platform/pictures/PlayerSupport.h"

#include "platform/gdi/Surface.h"
#include "platform/pictures/Dib.h"

#include <algorithm>
#include <cmath>

namespace platform {

// An index at or past kMaxObjects is dropped silently, so a later find of it gives nullptr. An
// occupied slot is overwritten, along with any font it had realised.
void PictureObjectTable::put(std::uint32_t index, PictureObject object) {
    if (index < kMaxObjects) {
        objects_[index] = std::move(object);
    }
}

// The pointer leads into the map itself, so changes such as a realised font stay with the entry.
// It survives insertions of other indices but not the erasure of its own.
PictureObject* PictureObjectTable::find(std::uint32_t index) {
    const auto it = objects_.find(index);
    return it == objects_.end() ? nullptr : &it->second;
}

// Scans upward from 0, so a freed slot is reused before higher ones: with 0, 1 and 3 taken the
// answer is 2. The result for a full table is an index that put ignores, so passing it on does no
// harm.
std::uint32_t PictureObjectTable::lowestFree() const {
    for (std::uint32_t i = 0; i < kMaxObjects; ++i) {
        if (!objects_.contains(i)) {
            return i;
        }
    }
    return kMaxObjects;
}

std::optional<gdi::TPenMode> penModeFromRop2(std::uint32_t rop2) {
    using namespace gdi;
    // Ordered by ROP2 code less one, so the order must not change: code 13 reads entry 12, pmCopy.
    static constexpr TPenMode kModes[16] = {
        pmBlack, pmNotMerge,    pmMaskNotPen, pmNotCopy, pmMaskPenNot, pmNot,
        pmXor,   pmNotMask,     pmMask,       pmNotXor,  pmNop,        pmMergeNotPen,
        pmCopy,  pmMergePenNot, pmMerge,      pmWhite};
    if (rop2 < 1 || rop2 > 16) {
        return std::nullopt;
    }
    return kModes[rop2 - 1];
}

gdi::Pen penFromStyle(std::uint32_t style, int width, gdi::Color color) {
    gdi::Pen pen;
    // Only the three colour bytes are kept; the top byte of a colour reference is not part of the
    // colour.
    pen.color = color & 0xFFFFFF;
    pen.width = width < 0 ? 0 : width;
    // The low four bits hold the dash style, and the bits above, such as end caps and joins, are
    // ignored: 0x0102 gives 2, a dotted pen.
    switch (style & 0x0F) {
    case 0:
        pen.style = gdi::psSolid;
        break;
    case 1:
        pen.style = gdi::psDash;
        break;
    case 2:
        pen.style = gdi::psDot;
        break;
    case 3:
        pen.style = gdi::psDashDot;
        break;
    case 4:
        pen.style = gdi::psDashDotDot;
        break;
    case 5:
        pen.style = gdi::psClear;
        break;
    case 6:
        pen.style = gdi::psInsideFrame;
        break;
    case 8:
        pen.style = gdi::psDot;
        break; // alternate: every other pixel
    default:
        pen.style = gdi::psSolid;
        break; // user styles draw solid
    }
    return pen;
}

gdi::Brush brushFromLogBrush(std::uint32_t style, gdi::Color color, std::uint32_t hatch) {
    gdi::Brush brush;
    brush.color = color & 0xFFFFFF;
    switch (style) {
    case 1:
        brush.style = gdi::bsClear;
        break;
    case 2:
        // Relies on the six hatch styles following one another from bsHorizontal in the order of
        // hatch codes 0 to 5. A code above 5 would run past them, so it falls back to a solid
        // brush.
        brush.style =
            hatch <= 5 ? static_cast<gdi::TBrushStyle>(gdi::bsHorizontal + hatch) : gdi::bsSolid;
        break;
    default:
        brush.style = gdi::bsSolid;
        break;
    }
    return brush;
}

// Takes the bare stock number: an index that still carries a flag in its high bits matches no case
// and gives nullopt, as do the gaps at 9 and 15. Each helper fills in the shared object and
// returns a copy of it.
std::optional<PictureObject> stockObject(std::uint32_t index) {
    PictureObject o;
    auto brush = [&o](gdi::TBrushStyle style, gdi::Color c) {
        o.kind = PictureObject::Kind::Brush;
        o.brush.style = style;
        o.brush.color = c;
        return o;
    };
    auto pen = [&o](gdi::TPenStyle style, gdi::Color c) {
        o.kind = PictureObject::Kind::Pen;
        o.pen.style = style;
        o.pen.width = 0;
        o.pen.color = c;
        return o;
    };
    auto font = [&o](const char* face, int height, gdi::FontPitch pitch) {
        o.kind = PictureObject::Kind::Font;
        o.logFont.faceName = face;
        o.logFont.height = height;
        o.logFont.pitch = pitch;
        return o;
    };
    switch (index) {
    case 0:
        return brush(gdi::bsSolid, gdi::rgb(255, 255, 255));
    case 1:
        return brush(gdi::bsSolid, gdi::rgb(192, 192, 192));
    case 2:
        return brush(gdi::bsSolid, gdi::rgb(128, 128, 128));
    case 3:
        return brush(gdi::bsSolid, gdi::rgb(64, 64, 64));
    case 4:
        return brush(gdi::bsSolid, gdi::rgb(0, 0, 0));
    case 5:
        return brush(gdi::bsClear, 0);
    case 6:
        return pen(gdi::psSolid, gdi::rgb(255, 255, 255));
    case 7:
        return pen(gdi::psSolid, 0);
    case 8:
        return pen(gdi::psClear, 0);
    case 10:
    case 11:
    case 16:
        return font("Courier New", 16, gdi::FontPitch::Fixed);
    case 12:
    case 13:
    case 14:
        return font("MS Sans Serif", 16, gdi::FontPitch::Variable);
    case 17:
        // In Windows logical fonts a negative height measures the characters and a positive one
        // the whole cell, so -11 and the 16 above are different measures.
        return font("MS Sans Serif", -11, gdi::FontPitch::Variable);
    case 18:
        return brush(gdi::bsSolid, gdi::rgb(255, 255, 255));
    case 19:
        return pen(gdi::psSolid, 0);
    default:
        return std::nullopt;
    }
}

void setBkModeValue(gdi::Surface& surface, std::uint32_t mode) {
    surface.setBkMode(mode == 1 ? gdi::BkMode::Transparent : gdi::BkMode::Opaque);
}

void setPolyFillModeValue(gdi::Surface& surface, std::uint32_t mode) {
    surface.setPolyFillMode(mode == 2 ? gdi::PolyFillMode::Winding : gdi::PolyFillMode::Alternate);
}

void setStretchBltModeValue(gdi::Surface& surface, std::uint32_t mode) {
    surface.setStretchMode(mode == 4 ? gdi::StretchMode::Halftone : gdi::StretchMode::ColorOnColor);
}

void setTextAlignValue(gdi::Surface& surface, std::uint32_t flags) {
    surface.setTextAlign(gdi::TextAlign::fromFlags(flags));
}

void setTextColorValue(gdi::Surface& surface, std::uint32_t colorRef) {
    surface.setTextColor(colorRef & 0xFFFFFF);
}

void setBkColorValue(gdi::Surface& surface, std::uint32_t colorRef) {
    surface.setBkColor(colorRef & 0xFFFFFF);
}

void setArcDirectionValue(gdi::Surface& surface, std::uint32_t direction) {
    surface.setArcDirection(direction == 2 ? gdi::ArcDirection::Clockwise
                                           : gdi::ArcDirection::CounterClockwise);
}

// Changes the mode on a copy of the current pen, keeping its style, width and colour. The stored
// mode is needed as well, because selectPictureObject replaces the whole pen and would otherwise
// lose it.
void setRop2Value(gdi::Surface& surface, gdi::TPenMode& selectedMode, std::uint32_t rop2) {
    if (const auto mode = penModeFromRop2(rop2)) {
        selectedMode = *mode;
        gdi::Pen pen = surface.pen();
        pen.mode = *mode;
        surface.setPen(pen);
    }
}

gdi::ClipCombine clipCombineFromRegionMode(std::uint32_t mode) {
    switch (mode) {
    case 2:
        return gdi::ClipCombine::Or;
    case 3:
        return gdi::ClipCombine::Xor;
    case 4:
        return gdi::ClipCombine::Diff;
    case 5:
        return gdi::ClipCombine::Copy;
    default:
        return gdi::ClipCombine::And;
    }
}

gdi::FontPitch pitchFromPitchAndFamily(std::uint8_t pitchAndFamily) {
    // The pitch is in the low two bits and the family in the high ones: 0x31 gives 1, a fixed
    // pitch.
    switch (pitchAndFamily & 3) {
    case 1:
        return gdi::FontPitch::Fixed;
    case 2:
        return gdi::FontPitch::Variable;
    default:
        return gdi::FontPitch::Default;
    }
}

namespace {

// Appends one code point in the shortest UTF-8 form: U+20AC becomes E2 82 AC. Surrogates are not
// checked for here, so the caller has to replace them first.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

gdi::LogFont logFontAt(const ByteView& record, const LogFontOffsets& at) {
    // Two-byte numbers are widened with their sign, so 0xFFF4 reads as -12 and a height keeps its
    // meaning in both formats.
    auto number = [&](std::size_t offset) {
        return at.numberSize == 2 ? std::int32_t{record.i16(offset)} : record.i32(offset);
    };
    gdi::LogFont f;
    f.height = number(at.height);
    f.width = number(at.width);
    f.escapement = number(at.escapement);
    f.weight = number(at.weight);
    f.italic = record.u8(at.italic) != 0;
    f.underline = record.u8(at.underline) != 0;
    f.strikeOut = record.u8(at.strikeOut) != 0;
    f.charSet = record.u8(at.charSet);
    f.pitch = pitchFromPitchAndFamily(record.u8(at.pitchAndFamily));
    return f;
}

std::string utf16ToUtf8(const ByteView& units, std::size_t count,
                        const std::vector<int>& advancesIn, std::vector<int>& advancesOut) {
    std::string out;
    out.reserve(count);
    advancesOut.clear();
    // Advances are used for the whole text or not at all: with fewer than `count` of them,
    // `advancesOut` stays empty.
    const bool withAdvances = advancesIn.size() >= count;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t cp = units.u16(2 * i);
        int advance = withAdvances ? advancesIn[i] : 0;
        // The check on i + 1 keeps a high surrogate in the last unit from reading past the text;
        // it falls to the branch for unpaired ones.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < count) {
            const std::uint32_t low = units.u16(2 * (i + 1));
            if (low >= 0xDC00 && low < 0xE000) {
                // Each half gives ten bits: D83D DE00 becomes 0x10000 + 0xF400 + 0x200, which is
                // U+1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
                if (withAdvances) {
                    // The pair becomes one code point, so the advance of its second half is added
                    // to the first; dropping it would pull the following text back.
                    advance += advancesIn[i];
                }
            } else {
                // Only the high half is replaced. The unit after it has not been consumed and is
                // decoded on the next pass.
                cp = 0xFFFD;
            }
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        if (cp == 0) {
            cp = ' '; // a NUL would end the text for some back ends
        }
        appendUtf8(out, cp);
        if (withAdvances) {
            advancesOut.push_back(advance);
        }
    }
    return out;
}

double transformScale(const gdi::Transform& t) {
    return std::max({std::abs(t.m11), std::abs(t.m12), std::abs(t.m21), std::abs(t.m22)});
}

// Divides the device limit by the scale: at scale 4, 2097152 becomes 524288. A scale of 1 or less
// does not raise the limit, and the result is at least 1 so that the clamping range never
// collapses to zero.
int coordinateLimit(const gdi::Transform& t) {
    const double scale = transformScale(t);
    const double limit = scale > 1 ? double(kMaxDeviceCoordinate) / scale : kMaxDeviceCoordinate;
    return static_cast<int>(std::max(1.0, limit));
}

// Bounds the translation alone; the scaling factors stay as they are, since coordinateLimit allows
// for them.
gdi::Transform boundedTransform(const gdi::Transform& t) {
    gdi::Transform b = t;
    const double m = double(kMaxDeviceCoordinate);
    b.dx = std::clamp(b.dx, -m, m);
    b.dy = std::clamp(b.dy, -m, m);
    return b;
}

// Clamps in 64 bits before narrowing, so a large value ends at the limit instead of wrapping.
// `limit` must not be negative.
int clampCoordinate(std::int64_t value, int limit) {
    return static_cast<int>(std::clamp<std::int64_t>(value, -limit, limit));
}

// The far edges are added in 64 bits and clamped afterwards, so an oversized rectangle is cut off
// rather than moved: x = 100 with w = 2147483647 and a limit of 2097152 spans 100 to 2097152. A
// negative size leaves the edges in reverse order.
gdi::Rect sizedRect(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, int limit) {
    return {clampCoordinate(x, limit), clampCoordinate(y, limit), clampCoordinate(x + w, limit),
            clampCoordinate(y + h, limit)};
}

gdi::LogFont boundedFont(gdi::LogFont font, const gdi::Transform& t) {
    constexpr double kMaxGlyphPixels = 4096;
    // The floor keeps a transform of all zero factors from causing a division by zero.
    const double scale = std::max(transformScale(t), 1e-9);
    // At scale 16 the limit is 256, so a height of -1000 becomes -256 and keeps its sign. The
    // upper bound of 1e6 keeps the quotient within an int when the scale is tiny.
    const int limit = static_cast<int>(std::clamp(kMaxGlyphPixels / scale, 1.0, 1e6));
    font.height = std::clamp(font.height, -limit, limit);
    font.width = std::clamp(font.width, -limit, limit);
    return font;
}

gdi::Rect deviceBounds(const gdi::Transform& t, const gdi::Rect& r) {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    const double xs[] = {double(r.left), double(r.right)};
    const double ys[] = {double(r.top), double(r.bottom)};
    // All four corners are mapped, because under rotation or mirroring any of them can become an
    // extreme.
    for (double x : xs) {
        for (double y : ys) {
            const double dx = x * t.m11 + y * t.m21 + t.dx;
            const double dy = x * t.m12 + y * t.m22 + t.dy;
            minX = std::min(minX, dx);
            maxX = std::max(maxX, dx);
            minY = std::min(minY, dy);
            maxY = std::max(maxY, dy);
        }
    }
    auto whole = [](double v) {
        // Clamped before rounding, since a larger double would not fit the int.
        return static_cast<int>(std::lround(std::clamp(v, -1e8, 1e8)));
    };
    return {whole(minX), whole(minY), whole(maxX), whole(maxY)};
}

std::optional<gdi::Image32> recordDib(const ByteView& r, std::size_t offBmi, std::size_t cbBmi,
                                      std::size_t offBits, std::size_t cbBits, bool keepAlpha) {
    // Both ranges are checked before the views are cut, because the offsets and sizes come from
    // the record.
    if (cbBmi == 0 || !r.contains(offBmi, cbBmi) || !r.contains(offBits, cbBits)) {
        return std::nullopt;
    }
    const QImage image =
        decodeDib(r.sub(offBmi, cbBmi).span(), r.sub(offBits, cbBits).span(), keepAlpha);
    if (image.isNull()) {
        return std::nullopt;
    }
    return toImage32(image);
}

bool dibIsBottomUp(const ByteView& r, std::size_t offBmi) {
    // A 12-byte core header has no signed height and its rows run bottom-up. In the longer headers
    // the height is at byte 8, and a negative one means top-down rows.
    return r.u32(offBmi) == 12 || r.i32(offBmi + 8) > 0;
}

// Replaces the surface's world transform and leaves it replaced, so the caller must set its own
// again before drawing anything else.
void extTextOutUpright(gdi::Surface& surface, const gdi::Transform& t, gdi::Point origin,
                       const std::string& utf8, const gdi::TextOutOptions& options) {
    gdi::TextOutOptions to = options;
    const bool axisAligned = t.m12 == 0 && t.m21 == 0;
    const double flipX = axisAligned && t.m11 < 0 && t.m22 < 0 ? -1 : 1;
    // A negative determinant means that t mirrors, which one flip in y undoes: scales of 1 and -1
    // give flipY = -1. When both axes are negative the determinant is positive, so flipX forces
    // the y flip too. A rotation off the axes without mirroring passes through unchanged.
    const double flipY = t.m11 * t.m22 - t.m12 * t.m21 < 0 || flipX < 0 ? -1 : 1;
    if (flipX > 0 && flipY > 0) {
        surface.setWorldTransform(t);
        surface.extTextOut(origin, utf8, to);
        return;
    }
    // With updateCurrentPosition the text starts at the current position and not at `origin`, so
    // the mirror has to be centred there.
    const gdi::Point at =
        surface.textAlign().updateCurrentPosition ? surface.currentPosition() : origin;
    // Leaves the reference point fixed: with at.y = 100 and flipY = -1 the offset is 200, so 100
    // maps to 100 and 90 to 110.
    const gdi::Transform mirror{flipX, 0, 0, flipY, at.x - flipX * at.x, at.y - flipY * at.y};
    if (flipY < 0) {
        // Mirrors the rectangle beforehand so that the mirror in the transform brings it back to
        // its place; only the glyphs should turn. With at.y = 100, a span of 90 to 120 becomes 80
        // to 110, and top and bottom trade places to stay in order.
        to.rect = {to.rect.left, 2 * at.y - to.rect.bottom, to.rect.right, 2 * at.y - to.rect.top};
    }
    if (flipX < 0) {
        to.rect = {2 * at.x - to.rect.right, to.rect.top, 2 * at.x - to.rect.left, to.rect.bottom};
    }
    // The mirror is built around a point in logical units, so it has to act before t does.
    surface.setWorldTransform(mirror * t);
    surface.extTextOut(origin, utf8, to);
}

int beginPicture(gdi::Surface& surface, const gdi::Rect& dest) {
    // Saved before anything is changed, so that restoring the returned level brings back the
    // caller's whole state.
    const int level = surface.save();
    surface.setPen(gdi::Pen{gdi::psSolid, gdi::pmCopy, 0, gdi::clBlack});
    surface.setBrush(gdi::Brush{});
    surface.selectFont(nullptr);
    surface.setTextColor(gdi::clBlack);
    surface.setBkColor(gdi::clWhite);
    surface.setBkMode(gdi::BkMode::Opaque);
    surface.setTextAlign({});
    surface.setPolyFillMode(gdi::PolyFillMode::Alternate);
    surface.setArcDirection(gdi::ArcDirection::CounterClockwise);
    surface.setStretchMode(gdi::StretchMode::ColorOnColor);
    surface.setWorldTransform({});
    // Must follow the reset of the world transform, so that `dest` is not mapped by a transform
    // left from before. Intersecting keeps the caller's own clip in force, and normalizing lets a
    // flipped `dest` clip properly.
    surface.intersectClipRect(dest.normalized());
    surface.moveTo({0, 0});
    return level;
}

void drawArcShape(gdi::Surface& surface, ArcShape shape, const gdi::Rect& box, gdi::Point start,
                  gdi::Point end) {
    switch (shape) {
    case ArcShape::Arc:
        surface.arc(box, start, end);
        break;
    case ArcShape::Chord:
        surface.chord(box, start, end);
        break;
    case ArcShape::Pie:
        surface.pie(box, start, end);
        break;
    }
}

void selectPictureObject(gdi::Surface& surface, PictureObject& object, gdi::TPenMode rop2,
                         const gdi::Transform& transform) {
    switch (object.kind) {
    case PictureObject::Kind::Pen: {
        // Works on a copy, so the raster mode of the moment is not stored in the table's pen.
        gdi::Pen pen = object.pen;
        pen.mode = rop2;
        surface.setPen(pen);
        break;
    }
    case PictureObject::Kind::Brush:
        surface.setBrush(object.brush);
        break;
    case PictureObject::Kind::Font:
        // The size is bounded by the transform of the first selection, and later selections reuse
        // that font even under another transform. If creation gives no font, the surface keeps its
        // current one and the next selection tries again.
        if (!object.font) {
            object.font = surface.createFont(boundedFont(object.logFont, transform));
        }
        if (object.font) {
            surface.selectFont(object.font);
        }
        break;
    case PictureObject::Kind::Other:
        break;
    }
}

} // namespace platform
