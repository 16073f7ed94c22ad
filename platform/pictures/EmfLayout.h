// Where each field of an enhanced-metafile record lies, in bytes from the start of the record.
//
// Every record starts with its type and its size (`Record`); the structures below give the rest
// of each record kind under the field names of the file format, so a reading can be checked
// against the layout at a glance. `kFixedSize` is the length of the part every record of that
// kind must have before any of its fields is read; variable parts (points, strings, bitmaps,
// regions) are found through counts and offsets inside the record and checked where they are
// read.
#pragma once

#include <cstddef>

namespace platform::emf {

/// Every record: its type, then its size in bytes including these eight.
struct Record {
    enum : std::size_t { iType = 0, nSize = 4 };
    static constexpr std::size_t kFixedSize = 8;
};

/// The sizes of the parts records are made of.
inline constexpr std::size_t kPointL = 8; // two 32-bit coordinates
inline constexpr std::size_t kPointS = 4; // two 16-bit coordinates
inline constexpr std::size_t kRectL = 16; // left, top, right, bottom, 32 bits each
inline constexpr std::size_t kSizeL = 8;  // cx, cy
inline constexpr std::size_t kXForm = 24; // six 32-bit floats

/// A point of 32-bit coordinates.
struct PointLFields {
    enum : std::size_t { x = 0, y = 4 };
};

/// A point of 16-bit coordinates.
struct PointSFields {
    enum : std::size_t { x = 0, y = 2 };
};

/// A rectangle: left, top, right, bottom.
struct RectLFields {
    enum : std::size_t { left = 0, top = 4, right = 8, bottom = 12 };
};

/// A size: cx, cy.
struct SizeLFields {
    enum : std::size_t { cx = 0, cy = 4 };
};

/// A transform: eM11, eM12, eM21, eM22, eDx, eDy.
struct XFormFields {
    enum : std::size_t { eM11 = 0, eM12 = 4, eM21 = 8, eM22 = 12, eDx = 16, eDy = 20 };
};

/// The file header, the first record.
struct Header {
    enum : std::size_t {
        rclBounds = 8,
        rclFrame = 24,
        dSignature = 40,
        nVersion = 44,
        nBytes = 48,
        nRecords = 52,
        nHandles = 56,
        szlDevice = 72,
        szlMillimeters = 80
    };
    static constexpr std::size_t kFixedSize = 88;
};

/// SetWindowExtEx, SetWindowOrgEx, SetViewportExtEx, SetViewportOrgEx, MoveToEx, LineTo: one
/// point or size.
struct PointRecord {
    enum : std::size_t { x = 8, y = 12 };
    static constexpr std::size_t kFixedSize = 16;
};

/// ScaleViewportExtEx, ScaleWindowExtEx: each extent is multiplied by num / denom.
struct ScaleExtEx {
    enum : std::size_t { xNum = 8, xDenom = 12, yNum = 16, yDenom = 20 };
    static constexpr std::size_t kFixedSize = 24;
};

/// Records of a single 32-bit value: SetMapMode, SetBkMode, SetPolyFillMode, SetROP2,
/// SetStretchBltMode, SetTextAlign, SetTextColor, SetBkColor, SetArcDirection, RestoreDC,
/// SelectObject, DeleteObject, CreatePalette (its object index) and SelectClipPath.
struct ValueRecord {
    enum : std::size_t { value = 8 };
    static constexpr std::size_t kFixedSize = 12;
};

struct SetWorldTransform {
    enum : std::size_t { xform = 8 };
    static constexpr std::size_t kFixedSize = 32;
};

struct ModifyWorldTransform {
    enum : std::size_t { xform = 8, iMode = 32 };
    static constexpr std::size_t kFixedSize = 36;
};

/// ExcludeClipRect, IntersectClipRect, Rectangle, Ellipse: one rectangle.
struct RectRecord {
    enum : std::size_t { rect = 8 };
    static constexpr std::size_t kFixedSize = 24;
};

struct RoundRect {
    enum : std::size_t { rclBox = 8, szlCornerCx = 24, szlCornerCy = 28 };
    static constexpr std::size_t kFixedSize = 32;
};

/// Arc, Chord, Pie, ArcTo: the ellipse's box and the points that bound the arc.
struct ArcRecord {
    enum : std::size_t { rclBox = 8, ptlStart = 24, ptlEnd = 32 };
    static constexpr std::size_t kFixedSize = 40;
};

struct AngleArc {
    enum : std::size_t { ptlCenter = 8, nRadius = 16, eStartAngle = 20, eSweepAngle = 24 };
    static constexpr std::size_t kFixedSize = 28;
};

struct CreateBrushIndirect {
    enum : std::size_t { ihBrush = 8, lbStyle = 12, lbColor = 16, lbHatch = 20 };
    static constexpr std::size_t kFixedSize = 24;
};

struct CreatePen {
    enum : std::size_t { ihPen = 8, lopnStyle = 12, lopnWidthX = 16, lopnColor = 24 };
    static constexpr std::size_t kFixedSize = 28;
};

struct ExtCreatePen {
    enum : std::size_t {
        ihPen = 8,
        offBmi = 12,
        cbBmi = 16,
        offBits = 20,
        cbBits = 24,
        elpPenStyle = 28,
        elpWidth = 32,
        elpBrushStyle = 36,
        elpColor = 40,
        elpHatch = 44,
        elpNumEntries = 48
    };
    static constexpr std::size_t kFixedSize = 52;
};

/// CreateMonoBrush, CreateDIBPatternBrushPt: the brush's bitmap inside the record.
struct PatternBrush {
    enum : std::size_t {
        ihBrush = 8,
        iUsage = 12,
        offBmi = 16,
        cbBmi = 20,
        offBits = 24,
        cbBits = 28
    };
    static constexpr std::size_t kFixedSize = 32;
};

/// ExtCreateFontIndirectW: the object index, then a LOGFONTW.
struct ExtCreateFontIndirectW {
    enum : std::size_t {
        ihFont = 8,
        lfHeight = 12,
        lfWidth = 16,
        lfEscapement = 20,
        lfOrientation = 24,
        lfWeight = 28,
        lfItalic = 32,
        lfUnderline = 33,
        lfStrikeOut = 34,
        lfCharSet = 35,
        lfOutPrecision = 36,
        lfClipPrecision = 37,
        lfQuality = 38,
        lfPitchAndFamily = 39,
        lfFaceName = 40
    };
    /// lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight: 32-bit signed numbers.
    static constexpr std::size_t kNumberSize = 4;
    /// The face name: up to 32 UTF-16 characters of two bytes, padded with zeros.
    static constexpr std::size_t kFaceNameChars = 32, kFaceNameCharBytes = 2,
                                 kFaceNameBytes = kFaceNameChars * kFaceNameCharBytes;
    static constexpr std::size_t kFixedSize = 104;
};

/// PolyBezier, Polygon, Polyline, PolyBezierTo, PolylineTo, PolyDraw and their 16-bit forms:
/// the bounds, the number of points, the points (and for PolyDraw a type byte for each).
struct PolyRecord {
    enum : std::size_t { rclBounds = 8, cptl = 24, aptl = 28 };
    static constexpr std::size_t kFixedSize = 28;
};

/// PolyPolyline, PolyPolygon and their 16-bit forms: the bounds, the number of figures and of
/// points, a 32-bit point count for each figure, then all the points.
struct PolyPolyRecord {
    enum : std::size_t { rclBounds = 8, nPolys = 24, cptl = 28, aPolyCounts = 32 };
    static constexpr std::size_t kPolyCount = 4; // the size of one figure's count
    static constexpr std::size_t kFixedSize = 32;
};

struct ExtSelectClipRgn {
    enum : std::size_t { cbRgnData = 8, iMode = 12, rgnData = 16 };
    static constexpr std::size_t kFixedSize = 16;
};

struct FillRgn {
    enum : std::size_t { rclBounds = 8, cbRgnData = 24, ihBrush = 28, rgnData = 32 };
    static constexpr std::size_t kFixedSize = 32;
};

struct PaintRgn {
    enum : std::size_t { rclBounds = 8, cbRgnData = 24, rgnData = 28 };
    static constexpr std::size_t kFixedSize = 28;
};

/// The region data the region records carry: a header, then `nCount` rectangles after it.
struct RgnDataHeader {
    enum : std::size_t { dwSize = 0, iType = 4, nCount = 8, nRgnSize = 12, rcBound = 16 };
    static constexpr std::size_t kFixedSize = 32;
};

/// ExtTextOutA, ExtTextOutW: the bounds and scales, then the text's own fields.
struct ExtTextOut {
    enum : std::size_t {
        rclBounds = 8,
        iGraphicsMode = 24,
        exScale = 28,
        eyScale = 32,
        ptlReference = 36,
        nChars = 44,
        offString = 48,
        fOptions = 52,
        rcl = 56,
        offDx = 72
    };
    /// A character: a byte in ExtTextOutA, a UTF-16 unit in ExtTextOutW.
    static constexpr std::size_t kCharA = 1, kCharW = 2;
    /// A character's advance: 32 bits, or an x and a y advance when fOptions has ETO_PDY.
    static constexpr std::size_t kDx = 4, kDxWithPdy = 8;
    static constexpr std::size_t kFixedSize = 76;
};

struct StretchDiBits {
    enum : std::size_t {
        rclBounds = 8,
        xDest = 24,
        yDest = 28,
        xSrc = 32,
        ySrc = 36,
        cxSrc = 40,
        cySrc = 44,
        offBmiSrc = 48,
        cbBmiSrc = 52,
        offBitsSrc = 56,
        cbBitsSrc = 60,
        iUsageSrc = 64,
        dwRop = 68,
        cxDest = 72,
        cyDest = 76
    };
    static constexpr std::size_t kFixedSize = 80;
};

struct SetDiBitsToDevice {
    enum : std::size_t {
        rclBounds = 8,
        xDest = 24,
        yDest = 28,
        xSrc = 32,
        ySrc = 36,
        cxSrc = 40,
        cySrc = 44,
        offBmiSrc = 48,
        cbBmiSrc = 52,
        offBitsSrc = 56,
        cbBitsSrc = 60,
        iUsageSrc = 64,
        iStartScan = 68,
        cScans = 72
    };
    static constexpr std::size_t kFixedSize = 76;
};

/// BitBlt; StretchBlt adds the source's size. AlphaBlend and TransparentBlt share StretchBlt's
/// layout, with the blend function or the transparent colour where the raster operation is.
struct BitBlt {
    enum : std::size_t {
        rclBounds = 8,
        xDest = 24,
        yDest = 28,
        cxDest = 32,
        cyDest = 36,
        dwRop = 40,
        xSrc = 44,
        ySrc = 48,
        xformSrc = 52,
        crBkColorSrc = 76,
        iUsageSrc = 80,
        offBmiSrc = 84,
        cbBmiSrc = 88,
        offBitsSrc = 92,
        cbBitsSrc = 96
    };
    static constexpr std::size_t kFixedSize = 100;
};

struct StretchBlt : BitBlt {
    enum : std::size_t { cxSrc = 100, cySrc = 104 };
    static constexpr std::size_t kFixedSize = 108;
};

struct AlphaBlend : StretchBlt {
    /// The BLENDFUNCTION where the raster operation is, byte by byte.
    enum : std::size_t {
        BlendOp = 40,
        BlendFlags = 41,
        SourceConstantAlpha = 42,
        AlphaFormat = 43
    };
};

struct TransparentBlt : StretchBlt {
    /// The colour that stays transparent, where the raster operation is.
    static constexpr std::size_t crTransparent = dwRop;
};

/// The start of the bitmap header a DIB carries.
struct BitmapInfoHeader {
    enum : std::size_t { biSize = 0, biWidth = 4, biHeight = 8 };
    /// A header of this size or more is a BITMAPINFOHEADER (or larger), with 32-bit sizes.
    static constexpr std::size_t kInfoHeaderSize = 40;
};

} // namespace platform::emf
