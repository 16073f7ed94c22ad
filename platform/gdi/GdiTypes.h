// Value types of the drawing surface: colours, device geometry, pens, brushes, logical fonts,
// text metrics, images and the raster-operation codes. Free of any toolkit type so that the
// report canvas and its tests can use them without Qt.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::gdi {

// ---------------------------------------------------------------------------------------------
// Colours

/// A colour as the snapshot format and the old platform store it: 0x00BBGGRR, red in the low
/// byte. The top byte is 0 for a real colour.
using Color = std::uint32_t;

/// Returned by getPixel() where no pixel can be read (outside the surface, vector devices).
inline constexpr Color kColorInvalid = 0xFFFFFFFFu;

constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return Color(r) | (Color(g) << 8) | (Color(b) << 16);
}
constexpr std::uint8_t redOf(Color c) {
    return std::uint8_t(c & 0xFF);
}
constexpr std::uint8_t greenOf(Color c) {
    return std::uint8_t((c >> 8) & 0xFF);
}
constexpr std::uint8_t blueOf(Color c) {
    return std::uint8_t((c >> 16) & 0xFF);
}

inline constexpr Color clBlack = rgb(0, 0, 0);
inline constexpr Color clWhite = rgb(255, 255, 255);

/// An image pixel 0xAARRGGBB (the byte order of a 32-bit DIB row in memory: B, G, R, A).
using Argb = std::uint32_t;

constexpr Argb argbFromColor(Color c, std::uint8_t alpha = 0xFF) {
    return (Argb(alpha) << 24) | (Argb(redOf(c)) << 16) | (Argb(greenOf(c)) << 8) | blueOf(c);
}
constexpr Color colorFromArgb(Argb p) {
    return rgb(std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p));
}

// ---------------------------------------------------------------------------------------------
// Geometry in device pixels (or logical units when a world transform is set)

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

/// A rectangle as the old platform gives it: right and bottom are one past the last pixel, so
/// width = right - left. Shapes that take a Rect keep that edge rule.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    /// Corners ordered so that left <= right and top <= bottom.
    constexpr Rect normalized() const {
        return {left < right ? left : right, top < bottom ? top : bottom,
                left < right ? right : left, top < bottom ? bottom : top};
    }
    constexpr bool contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

/// An affine map x' = x * m11 + y * m21 + dx, y' = x * m12 + y * m22 + dy (the metafile
/// world transform).
struct Transform {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    constexpr bool isIdentity() const {
        return m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1 && dx == 0 && dy == 0;
    }
    /// This map followed by `then`.
    constexpr Transform operator*(const Transform& then) const {
        return {m11 * then.m11 + m12 * then.m21,         m11 * then.m12 + m12 * then.m22,
                m21 * then.m11 + m22 * then.m21,         m21 * then.m12 + m22 * then.m22,
                dx * then.m11 + dy * then.m21 + then.dx, dx * then.m12 + dy * then.m22 + then.dy};
    }
    friend bool operator==(const Transform&, const Transform&) = default;
};

// ---------------------------------------------------------------------------------------------
// Pens and brushes. The member order of each enumeration is the order of the snapshot's
// records, so a record byte converts with a range check and a cast.

enum TPenStyle : std::uint8_t {
    psSolid,
    psDash,
    psDot,
    psDashDot,
    psDashDotDot,
    psClear,
    psInsideFrame
};

/// Binary raster modes: how the pen's colour P combines with the pixel D already there.
enum TPenMode : std::uint8_t {
    pmBlack,       // 0
    pmWhite,       // 1
    pmNop,         // D
    pmNot,         // ~D
    pmCopy,        // P
    pmNotCopy,     // ~P
    pmMergePenNot, // P | ~D
    pmMaskPenNot,  // P & ~D
    pmMergeNotPen, // ~P | D
    pmMaskNotPen,  // ~P & D
    pmMerge,       // P | D
    pmNotMerge,    // ~(P | D)
    pmMask,        // P & D
    pmNotMask,     // ~(P & D)
    pmXor,         // P ^ D
    pmNotXor       // ~(P ^ D)
};

enum TBrushStyle : std::uint8_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

/// Applies a binary raster mode to one pixel (24 bits used; the result's top byte is 0).
constexpr Color applyPenMode(TPenMode mode, Color pen, Color dest) {
    const Color p = pen & 0xFFFFFF;
    const Color d = dest & 0xFFFFFF;
    Color r = 0;
    switch (mode) {
    case pmBlack:
        r = 0;
        break;
    case pmWhite:
        r = 0xFFFFFF;
        break;
    case pmNop:
        r = d;
        break;
    case pmNot:
        r = ~d;
        break;
    case pmCopy:
        r = p;
        break;
    case pmNotCopy:
        r = ~p;
        break;
    case pmMergePenNot:
        r = p | ~d;
        break;
    case pmMaskPenNot:
        r = p & ~d;
        break;
    case pmMergeNotPen:
        r = ~p | d;
        break;
    case pmMaskNotPen:
        r = ~p & d;
        break;
    case pmMerge:
        r = p | d;
        break;
    case pmNotMerge:
        r = ~(p | d);
        break;
    case pmMask:
        r = p & d;
        break;
    case pmNotMask:
        r = ~(p & d);
        break;
    case pmXor:
        r = p ^ d;
        break;
    case pmNotXor:
        r = ~(p ^ d);
        break;
    }
    return r & 0xFFFFFF;
}

/// An image of 32-bit pixels (0xAARRGGBB), rows top-down without padding. Used for pattern
/// brushes and for every bitmap drawn on a surface. Readers of outside data check the size
/// before they make one: the constructor allocates width × height pixels.
struct Image32 {
    int width = 0;
    int height = 0;
    std::vector<Argb> pixels;

    Image32() = default;
    Image32(int w, int h, Argb fill = 0xFF000000u)
        : width(w > 0 && h > 0 ? w : 0)
        , height(w > 0 && h > 0 ? h : 0)
        , pixels(std::size_t(width) * std::size_t(height), fill) {}

    bool isNull() const { return width <= 0 || height <= 0; }
    Argb pixel(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + x]; }
    void setPixel(int x, int y, Argb p) { pixels[std::size_t(y) * std::size_t(width) + x] = p; }
    Argb* row(int y) { return pixels.data() + std::size_t(y) * std::size_t(width); }
    const Argb* row(int y) const { return pixels.data() + std::size_t(y) * std::size_t(width); }
    friend bool operator==(const Image32&, const Image32&) = default;
};

struct Pen {
    TPenStyle style = psSolid;
    TPenMode mode = pmCopy;
    /// In device pixels; 0 and 1 both draw one pixel wide. Wider pens draw solid whatever
    /// their style (except psClear and psInsideFrame), as the old platform does.
    int width = 1;
    Color color = clBlack;
    friend bool operator==(const Pen&, const Pen&) = default;
};

struct Brush {
    TBrushStyle style = bsSolid;
    Color color = clWhite;
    /// When set the brush paints this image tiled from the device origin, whatever the
    /// style.
    std::shared_ptr<const Image32> pattern;
    friend bool operator==(const Brush& a, const Brush& b) {
        return a.style == b.style && a.color == b.color && a.pattern == b.pattern;
    }
};

// ---------------------------------------------------------------------------------------------
// Other drawing state

enum class BkMode : std::uint8_t { Transparent, Opaque };

enum class PolyFillMode : std::uint8_t { Alternate, Winding };

enum class ArcDirection : std::uint8_t { CounterClockwise, Clockwise };

/// How stretched images are resampled: nearest pixel, or smoothed (halftone).
enum class StretchMode : std::uint8_t { ColorOnColor, Halftone };

enum class FloodFillStyle : std::uint8_t {
    Border, ///< fill outward from the point up to pixels of the colour
    Surface ///< fill the connected pixels that have the colour
};

/// How a new set of clip rectangles combines with the current clip.
enum class ClipCombine : std::uint8_t { And, Or, Xor, Diff, Copy };

enum class HorizontalAlign : std::uint8_t { Left, Center, Right };
enum class VerticalAlign : std::uint8_t { Top, Baseline, Bottom };

struct TextAlign {
    HorizontalAlign horizontal = HorizontalAlign::Left;
    VerticalAlign vertical = VerticalAlign::Top;
    /// Draw at the current position instead of the given point and advance it.
    bool updateCurrentPosition = false;

    /// From the old platform's TA_* flag word (as metafiles store it).
    static constexpr TextAlign fromFlags(std::uint32_t flags) {
        TextAlign a;
        a.updateCurrentPosition = (flags & 1u) != 0;
        const std::uint32_t h = flags & 6u;
        a.horizontal = h == 6u ? HorizontalAlign::Center
                               : (h == 2u ? HorizontalAlign::Right : HorizontalAlign::Left);
        const std::uint32_t v = flags & 24u;
        a.vertical = v == 24u ? VerticalAlign::Baseline
                              : (v == 8u ? VerticalAlign::Bottom : VerticalAlign::Top);
        return a;
    }
    friend bool operator==(const TextAlign&, const TextAlign&) = default;
};

// ---------------------------------------------------------------------------------------------
// Fonts

enum class FontPitch : std::uint8_t { Default, Fixed, Variable };

/// A font request in the old platform's terms.
struct LogFont {
    /// Negative: character height (em) of |height| pixels. Positive: cell height (ascent +
    /// descent) of height pixels. Zero: a default size.
    int height = 0;
    /// Average character width in pixels; 0 keeps the face's natural width.
    int width = 0;
    /// Angle of the text line in tenths of a degree, counter-clockwise.
    int escapement = 0;
    /// 400 normal, 700 bold; 0 means normal.
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    /// The old platform's character-set code (0 ANSI, 1 default, 2 symbol, ...). Text given to
    /// a surface is Unicode; the code only steers which face is picked.
    std::uint8_t charSet = 1;
    FontPitch pitch = FontPitch::Default;
    std::string faceName;
    friend bool operator==(const LogFont&, const LogFont&) = default;
};

/// Metrics of a realised font, in device pixels.
struct TextMetrics {
    int height = 0; ///< ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0; ///< height - character height
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int weight = 400;
    bool italic = false;
    bool fixedPitch = false;
    friend bool operator==(const TextMetrics&, const TextMetrics&) = default;
};

/// A font made by a surface (the old platform's font handle). Shared, immutable; a surface
/// given a font another surface made realises the same LogFont itself.
class Font {
public:
    virtual ~Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const LogFont& logFont() const { return logFont_; }
    /// The family the platform's font matching picked for the face name.
    virtual std::string actualFamily() const = 0;

protected:
    explicit Font(LogFont logFont)
        : logFont_(std::move(logFont)) {}

private:
    LogFont logFont_;
};

using FontPtr = std::shared_ptr<const Font>;

// ---------------------------------------------------------------------------------------------
// Raster operations of bit-block transfers: the old platform's ternary codes. Bits 16 to 23
// hold the truth table over pattern (0xF0), source (0xCC) and destination (0xAA); every one of
// the 256 codes works.

using Rop3 = std::uint32_t;

inline constexpr Rop3 SRCCOPY = 0x00CC0020;
inline constexpr Rop3 SRCPAINT = 0x00EE0086;
inline constexpr Rop3 SRCAND = 0x008800C6;
inline constexpr Rop3 SRCINVERT = 0x00660046;
inline constexpr Rop3 SRCERASE = 0x00440328;
inline constexpr Rop3 NOTSRCCOPY = 0x00330008;
inline constexpr Rop3 NOTSRCERASE = 0x001100A6;
inline constexpr Rop3 MERGECOPY = 0x00C000CA;
inline constexpr Rop3 MERGEPAINT = 0x00BB0226;
inline constexpr Rop3 PATCOPY = 0x00F00021;
inline constexpr Rop3 PATPAINT = 0x00FB0A09;
inline constexpr Rop3 PATINVERT = 0x005A0049;
inline constexpr Rop3 DSTINVERT = 0x00550009;
inline constexpr Rop3 BLACKNESS = 0x00000042;
inline constexpr Rop3 WHITENESS = 0x00FF0062;

/// The result of a ternary raster operation on one pixel's 24 colour bits.
constexpr Color applyRop3(Rop3 rop, Color pattern, Color source, Color dest) {
    const std::uint32_t table = (rop >> 16) & 0xFF;
    Color r = 0;
    for (int index = 0; index < 8; ++index) {
        if (((table >> index) & 1u) == 0) {
            continue;
        }
        const Color p = (index & 4) ? pattern : ~pattern;
        const Color s = (index & 2) ? source : ~source;
        const Color d = (index & 1) ? dest : ~dest;
        r |= p & s & d;
    }
    return r & 0xFFFFFF;
}

/// Whether a ternary code reads the source, the pattern or the destination.
constexpr bool rop3UsesSource(Rop3 rop) {
    const std::uint32_t t = (rop >> 16) & 0xFF;
    return ((t >> 2) & 0x33) != (t & 0x33);
}
constexpr bool rop3UsesPattern(Rop3 rop) {
    const std::uint32_t t = (rop >> 16) & 0xFF;
    return ((t >> 4) & 0x0F) != (t & 0x0F);
}
constexpr bool rop3UsesDest(Rop3 rop) {
    const std::uint32_t t = (rop >> 16) & 0xFF;
    return ((t >> 1) & 0x55) != (t & 0x55);
}

} // namespace platform::gdi
