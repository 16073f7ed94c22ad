// Where each field of a Windows metafile record lies.
//
// A record is its size in 16-bit words, its function number and then its parameters, 16-bit
// words that the file format lists last field first (a point is y, then x; a rectangle bottom,
// right, top, left). The structures below number those parameter words under the format's field
// names, so a reading can be checked against the record's layout at a glance; `kWords` is the
// number of words every record of that kind must have before any of them is read. Fields kept
// as bytes (the font's flags and face name, the headers) are byte offsets and say so.
#pragma once

#include <cstddef>

namespace platform::wmf {

/// Every record, in bytes: its size in words (32 bits), its function (16 bits), its parameters.
struct Record {
    enum : std::size_t { rdSize = 0, rdFunction = 4, rdParm = 6 };
    static constexpr std::size_t kFixedSize = 6;
};

/// The byte at which parameter word `word` starts.
constexpr std::size_t paramByte(std::size_t word) {
    return Record::rdParm + 2 * word;
}

/// The optional placeable header in front of the file, in bytes.
struct PlaceableHeader {
    enum : std::size_t {
        key = 0,
        hWmf = 4,
        left = 6,
        top = 8,
        right = 10,
        bottom = 12,
        inch = 14,
        reserved = 16,
        checksum = 20
    };
    static constexpr std::size_t kSize = 22;
};

/// The standard header, in bytes.
struct MetaHeader {
    enum : std::size_t {
        mtType = 0,
        mtHeaderSize = 2,
        mtVersion = 4,
        mtSize = 6,
        mtNoObjects = 10,
        mtMaxRecord = 12,
        mtNoParameters = 16
    };
    static constexpr std::size_t kSize = 18;
    /// mtHeaderSize: the header's own length in words.
    static constexpr std::size_t kHeaderWords = 9;
};

/// SaveDC and the objects created without fields we read: no parameter at all.
struct NoParameters {
    static constexpr std::size_t kWords = 0;
};

/// RestoreDC, SetBkMode, SetROP2, SetPolyFillMode, SetStretchBltMode, SetTextAlign,
/// SelectObject, DeleteObject: one word.
struct ValueRecord {
    enum : std::size_t { value = 0 };
    static constexpr std::size_t kWords = 1;
};

/// SetBkColor, SetTextColor: one COLORREF of two words.
struct ColorRecord {
    enum : std::size_t { colorRef = 0 };
    static constexpr std::size_t kWords = 2;
};

/// SetWindowOrg, SetWindowExt, OffsetWindowOrg, MoveTo, LineTo: a point or an extent.
struct PointRecord {
    enum : std::size_t { y = 0, x = 1 };
    static constexpr std::size_t kWords = 2;
};

/// ScaleWindowExt: each extent is multiplied by num / denom.
struct ScaleWindowExt {
    enum : std::size_t { yDenom = 0, yNum = 1, xDenom = 2, xNum = 3 };
    static constexpr std::size_t kWords = 4;
};

/// A rectangle as the records store it, from word `rect` on.
struct RectFields {
    enum : std::size_t { bottom = 0, right = 1, top = 2, left = 3 };
};

/// Rectangle, Ellipse, ExcludeClipRect, IntersectClipRect: one rectangle.
struct RectRecord {
    enum : std::size_t { rect = 0 };
    static constexpr std::size_t kWords = 4;
};

struct RoundRect {
    enum : std::size_t { height = 0, width = 1, rect = 2 };
    static constexpr std::size_t kWords = 6;
};

/// Arc, Pie, Chord: the points that bound the arc, then the ellipse's box.
struct ArcRecord {
    enum : std::size_t { yEndArc = 0, xEndArc = 1, yStartArc = 2, xStartArc = 3, rect = 4 };
    static constexpr std::size_t kWords = 8;
};

/// A point of a point array: x, then y (the other way round from the points of records).
struct PointFields {
    enum : std::size_t { x = 0, y = 1 };
    static constexpr std::size_t kWords = 2;
};

/// Polygon, Polyline: the number of points, then x, y of each.
struct PolyRecord {
    enum : std::size_t { numberOfPoints = 0, aPoints = 1 };
    static constexpr std::size_t kWords = 1;
};

/// PolyPolygon: the number of polygons, a point count for each, then all the points.
struct PolyPolygon {
    enum : std::size_t { numberOfPolygons = 0, aPolygonPointCounts = 1 };
    static constexpr std::size_t kWords = 1;
};

/// TextOut: the length in bytes, the string padded to whole words, then yStart and xStart.
struct TextOut {
    enum : std::size_t { stringLength = 0, string = 1 };
    /// yStart and xStart, counted from the word after the string.
    enum : std::size_t { yStartAfterString = 0, xStartAfterString = 1 };
    static constexpr std::size_t kWordsAfterString = 2;
    static constexpr std::size_t kWords = 1;
};

/// ExtTextOut: the start point, the length, the options, the rectangle when the options ask for
/// one (left, top, right, bottom), the string, then an advance for each character.
struct ExtTextOut {
    enum : std::size_t { y = 0, x = 1, stringLength = 2, fwOpts = 3, rectangle = 4 };
    enum : std::size_t { rectLeft = 4, rectTop = 5, rectRight = 6, rectBottom = 7 };
    static constexpr std::size_t kWords = 4;
    static constexpr std::size_t kWordsWithRectangle = 8;
};

struct CreatePenIndirect {
    enum : std::size_t { penStyle = 0, widthX = 1, widthY = 2, colorRef = 3 };
    static constexpr std::size_t kWords = 5;
};

struct CreateBrushIndirect {
    enum : std::size_t { brushStyle = 0, colorRef = 1, brushHatch = 3 };
    static constexpr std::size_t kWords = 4;
};

/// CreateFontIndirect: five words, then the rest of the LOGFONT as bytes of the record.
struct CreateFontIndirect {
    enum : std::size_t { height = 0, width = 1, escapement = 2, orientation = 3, weight = 4 };
    /// Byte offsets in the record.
    enum : std::size_t {
        italicByte = 16,
        underlineByte = 17,
        strikeOutByte = 18,
        charSetByte = 19,
        outPrecisionByte = 20,
        clipPrecisionByte = 21,
        qualityByte = 22,
        pitchAndFamilyByte = 23,
        faceNameByte = 24
    };
    /// Height, Width, Escapement, Orientation, Weight: 16-bit signed numbers.
    static constexpr std::size_t kNumberSize = 2;
    /// The face name: up to 32 bytes, ended by a zero when shorter.
    static constexpr std::size_t kFaceNameBytes = 32;
    static constexpr std::size_t kWords = 9;
};

/// DibCreatePatternBrush: the style, the colour usage, then a packed DIB.
struct DibCreatePatternBrush {
    enum : std::size_t { style = 0, colorUsage = 1, target = 2 };
    static constexpr std::size_t kWords = 2;
};

struct PatBlt {
    enum : std::size_t { rasterOperation = 0, height = 2, width = 3, yLeft = 4, xLeft = 5 };
    static constexpr std::size_t kWords = 6;
};

/// DibBitBlt with a bitmap: the raster operation (two words), the source corner, the
/// destination, then a packed DIB.
struct DibBitBlt {
    /// destHeight and destWidth are the format's Height and Width.
    enum : std::size_t {
        rasterOperation = 0,
        ySrc = 2,
        xSrc = 3,
        destHeight = 4,
        destWidth = 5,
        yDest = 6,
        xDest = 7,
        target = 8
    };
    static constexpr std::size_t kWords = 8;
};

/// DibBitBlt without a bitmap, a pattern blit: one reserved word more and nothing after.
struct DibBitBltNoBitmap {
    enum : std::size_t { rasterOperation = 0, destHeight = 5, destWidth = 6, yDest = 7, xDest = 8 };
    static constexpr std::size_t kWords = 9;
};

/// DibStretchBlt with a bitmap: as DibBitBlt with the source's size first.
struct DibStretchBlt {
    enum : std::size_t {
        rasterOperation = 0,
        srcHeight = 2,
        srcWidth = 3,
        ySrc = 4,
        xSrc = 5,
        destHeight = 6,
        destWidth = 7,
        yDest = 8,
        xDest = 9,
        target = 10
    };
    static constexpr std::size_t kWords = 10;
};

/// DibStretchBlt without a bitmap, a pattern blit: one reserved word more and nothing after.
struct DibStretchBltNoBitmap {
    enum : std::size_t {
        rasterOperation = 0,
        destHeight = 7,
        destWidth = 8,
        yDest = 9,
        xDest = 10
    };
    static constexpr std::size_t kWords = 11;
};

struct StretchDib {
    enum : std::size_t {
        rasterOperation = 0,
        colorUsage = 2,
        srcHeight = 3,
        srcWidth = 4,
        ySrc = 5,
        xSrc = 6,
        destHeight = 7,
        destWidth = 8,
        yDest = 9,
        xDest = 10,
        target = 11
    };
    static constexpr std::size_t kWords = 11;
};

struct SetDibToDev {
    enum : std::size_t {
        colorUse = 0,
        scanCount = 1,
        startScan = 2,
        ySrc = 3,
        xSrc = 4,
        height = 5,
        width = 6,
        yDest = 7,
        xDest = 8,
        target = 9
    };
    static constexpr std::size_t kWords = 9;
};

} // namespace platform::wmf
