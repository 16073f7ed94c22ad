// The records of the snapshot format, described once: code, name and payload layout.
//
// Everything that knows a record comes from this list: the TRecordCode enumeration, the names
// in messages and dumps, the field types the writer accepts for each record, the playback
// engine's handler of each record and the tests' record dump. Adding a record type is one line
// here and one handler in the playback engine.
//
// A layout spells the payload that follows the code byte, one letter a field:
//   b u8            h i16           i i32           f f32
//   p Point         r Rect          s text          g graphic block
//   n i16 n, then n + 1 Points      B i32 n, then n bytes
//   v variable value                o u8 flag, then a graphic block when the flag is not 0
// A field that only some versions carry is preceded by `+VERSION` (present from that version
// on) or `-VERSION` (present only before it).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// X(code, name, layout) for every record that may stand inside a page; each has a handler
// `play<name>` in the playback engine.
#define VALMOR_SNAPSHOT_PAGE_RECORDS(X)                                                            \
    X(1, Arc, "pppp")                                                                              \
    X(2, BrushCopy, "grri")                                                                        \
    X(3, Chord, "pppp")                                                                            \
    X(4, CopyRect, "rir")                                                                          \
    X(5, Draw, "gp")                                                                               \
    X(6, DrawFocusRect, "r")                                                                       \
    X(7, Ellipse, "pp")                                                                            \
    X(8, FillRect, "r")                                                                            \
    X(9, FloodFill, "pii")                                                                         \
    X(10, FrameRect, "r")                                                                          \
    X(11, LineTo, "p")                                                                             \
    X(12, MoveTo, "p")                                                                             \
    X(13, Pie, "pppp")                                                                             \
    X(14, Polygon, "n")                                                                            \
    X(15, Polyline, "n")                                                                           \
    X(16, BitmapAtScale, "gpff")                                                                   \
    X(17, BitmapInRect, "gpp")                                                                     \
    X(18, Rectangle, "pp")                                                                         \
    X(19, ShadeBox, "pp")                                                                          \
    X(20, RoundRect, "ppff")                                                                       \
    X(21, StretchDraw, "gr")                                                                       \
    X(22, ClippedText, "rps")                                                                      \
    X(23, TextCenter, "fsf")                                                                       \
    X(24, TextLeft, "fsf")                                                                         \
    X(25, TextRight, "fsf")                                                                        \
    X(26, TextBkMode, "b")                                                                         \
    X(27, BkColor, "i")                                                                            \
    X(28, ScaleX, "f")                                                                             \
    X(29, ScaleY, "f")                                                                             \
    X(30, DeviceData, "s")                                                                         \
    X(31, DeviceDataBlock, "B")                                                                    \
    X(32, JustifiedTextOld, "fsff")                                                                \
    X(33, JustifiedText, "fsff")                                                                   \
    X(34, BitmapAndMode, "b")                                                                      \
    X(35, FrameMode, "b")                                                                          \
    X(36, EncodedImage, "Bspp")                                                                    \
    X(37, Variable, "sv")                                                                          \
    X(40, BrushAll, "ibo")                                                                         \
    X(41, BrushColor, "i")                                                                         \
    X(42, BrushStyle, "b")                                                                         \
    X(43, BrushBitmap, "o")                                                                        \
    X(50, FontAll, "sib+2018bfbbbb+2000h")                                                         \
    X(51, FontName, "s")                                                                           \
    X(52, FontColor, "i")                                                                          \
    X(53, FontPitch, "b")                                                                          \
    X(54, FontSize, "f+2000f")                                                                     \
    X(55, FontBold, "b")                                                                           \
    X(56, FontUnderline, "b")                                                                      \
    X(57, FontItalic, "b")                                                                         \
    X(58, FontStrikeOut, "b")                                                                      \
    X(59, FontSuperscript, "b")                                                                    \
    X(60, FontSubscript, "b")                                                                      \
    X(61, FontRotation, "h")                                                                       \
    X(62, FontAlign, "b")                                                                          \
    X(63, FontCharset, "b")                                                                        \
    X(70, PenAll, "ibbf")                                                                          \
    X(71, PenColor, "i")                                                                           \
    X(72, PenMode, "b")                                                                            \
    X(73, PenStyle, "b")                                                                           \
    X(74, PenWidth, "f")                                                                           \
    X(83, LineMetrics, "fff")                                                                      \
    X(84, OnlyPreview, "")                                                                         \
    X(85, OnlyPrinter, "")                                                                         \
    X(86, AnyDestination, "")                                                                      \
    X(87, NextOrientation, "b")                                                                    \
    X(88, SelectBin, "s")

// X(code, name, layout) for the records that bound a page: the page record, which the input
// reads when it moves to a page, and the end of a page's records. They have no handler.
#define VALMOR_SNAPSHOT_BOUNDARY_RECORDS(X)                                                        \
    X(80, PageStart, "iih+2000f+2000f-2000b")                                                      \
    X(82, PageEnd, "")

#define VALMOR_SNAPSHOT_RECORDS(X)                                                                 \
    VALMOR_SNAPSHOT_PAGE_RECORDS(X) VALMOR_SNAPSHOT_BOUNDARY_RECORDS(X)

namespace snapshot {

/// One line of the table.
struct TRecordInfo {
    std::uint8_t code = 0;
    /// The record's name as the format's documents write it (`opArc`).
    std::string_view name;
    std::string_view layout;
    /// Whether the record may stand inside a page (and so has a playback handler).
    bool inPage = false;
};

#define VALMOR_SNAPSHOT_PAGE_RECORD_INFO(code, name, layout)                                       \
    TRecordInfo{code, "op" #name, layout, true},
#define VALMOR_SNAPSHOT_BOUNDARY_RECORD_INFO(code, name, layout)                                   \
    TRecordInfo{code, "op" #name, layout, false},
inline constexpr std::array kRecordTable = {
    VALMOR_SNAPSHOT_PAGE_RECORDS(VALMOR_SNAPSHOT_PAGE_RECORD_INFO)
        VALMOR_SNAPSHOT_BOUNDARY_RECORDS(VALMOR_SNAPSHOT_BOUNDARY_RECORD_INFO)};
#undef VALMOR_SNAPSHOT_PAGE_RECORD_INFO
#undef VALMOR_SNAPSHOT_BOUNDARY_RECORD_INFO

/// The table's line for a code byte; none for a byte that names no record.
constexpr std::optional<TRecordInfo> findRecord(std::uint8_t code) {
    for (const TRecordInfo& record : kRecordTable) {
        if (record.code == code) {
            return record;
        }
    }
    return std::nullopt;
}

/// The record's name (`opArc`), or empty for a byte that names no record.
constexpr std::string_view recordName(std::uint8_t code) {
    const std::optional<TRecordInfo> record = findRecord(code);
    return record ? record->name : std::string_view{};
}

/// The field letters of `layout` that a file of `version` carries, without the version marks.
/// At most as many letters as the layout has.
struct TLayoutFields {
    std::array<char, 32> letters{};
    std::size_t count = 0;
    constexpr std::string_view view() const& { return {letters.data(), count}; }
    /// The letters live in the object: a temporary's view would outlive them.
    std::string_view view() const&& = delete;
};

constexpr bool isFieldLetter(char c) {
    return std::string_view("bhifprsgnBvo").find(c) != std::string_view::npos;
}

constexpr TLayoutFields fieldsAt(std::string_view layout, int version) {
    TLayoutFields fields;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        bool present = true;
        if (layout[i] == '+' || layout[i] == '-') {
            const bool from = layout[i] == '+';
            int gate = 0;
            while (i + 1 < layout.size() && layout[i + 1] >= '0' && layout[i + 1] <= '9') {
                gate = gate * 10 + (layout[++i] - '0');
            }
            present = from ? version >= gate : version < gate;
            ++i;
        }
        if (present) {
            fields.letters.at(fields.count++) = layout.at(i);
        }
    }
    return fields;
}

/// The fields of record `code` in a file of `version`; none for a byte that names no record.
constexpr TLayoutFields recordFields(std::uint8_t code, int version) {
    const std::optional<TRecordInfo> record = findRecord(code);
    return record ? fieldsAt(record->layout, version) : TLayoutFields{};
}

/// Whether every layout of the table is well formed: known letters, version marks with a number
/// and a field after them, at most 32 fields.
consteval bool recordTableIsWellFormed() {
    for (std::size_t r = 0; r < kRecordTable.size(); ++r) {
        for (std::size_t other = r + 1; other < kRecordTable.size(); ++other) {
            if (kRecordTable[r].code == kRecordTable[other].code) {
                return false;
            }
        }
        const std::string_view layout = kRecordTable[r].layout;
        std::size_t fields = 0;
        for (std::size_t i = 0; i < layout.size(); ++i) {
            if (layout[i] == '+' || layout[i] == '-') {
                std::size_t digits = 0;
                while (i + 1 < layout.size() && layout[i + 1] >= '0' && layout[i + 1] <= '9') {
                    ++i;
                    ++digits;
                }
                if (digits == 0 || i + 1 >= layout.size()) {
                    return false;
                }
                ++i;
            }
            if (!isFieldLetter(layout[i])) {
                return false;
            }
            ++fields;
        }
        if (fields > TLayoutFields{}.letters.size()) {
            return false;
        }
    }
    return true;
}
static_assert(recordTableIsWellFormed());

/// The payload size of a layout made only of fixed-size fields, or -1 when a field's size
/// depends on its content.
constexpr std::int64_t fixedPayloadSize(std::string_view fields) {
    std::int64_t size = 0;
    for (const char letter : fields) {
        switch (letter) {
        case 'b':
            size += 1;
            break;
        case 'h':
            size += 2;
            break;
        case 'i':
        case 'f':
            size += 4;
            break;
        case 'p':
            size += 8;
            break;
        case 'r':
            size += 16;
            break;
        default:
            return -1;
        }
    }
    return size;
}

} // namespace snapshot
