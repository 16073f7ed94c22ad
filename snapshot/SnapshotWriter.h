// The write primitives of the snapshot format: the mirror of TSnapshotReader, used by the
// snapshot writer and the build-time generator of the built-in printout.
#pragma once

#include "platform/core/Stream.h"
#include "snapshot/RPDefine.h"
#include "snapshot/SnapshotReader.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace snapshot {

/// A graphic block as it is written: its data, or a reference to a block written earlier.
struct TGraphicField {
    std::uint8_t kind = gkBitmap; // TGraphicKind, without the reference flag
    /// Not 0: the offset of the size field of the earlier block whose data is meant.
    std::int32_t reference = 0;
    /// Written when there is no reference.
    std::span<const std::uint8_t> data;
};

/// The brush bitmap field: a flag, and the bitmap's block when the flag is set.
struct TPatternField {
    std::optional<TGraphicField> bitmap;
};

/// A variable value: the slot's size, the value's length or a link mark, and the slot's bytes.
struct TVariableField {
    std::uint8_t slotSize = 0;
    std::uint8_t lengthOrLink = 0;
    /// The offset a link names, written as the slot's first four bytes.
    std::optional<std::int32_t> link;
    /// The rest of the slot.
    std::span<const std::uint8_t> slot;
};

/// The layout letter of each type a record field is written from (see snapshot/RecordTable.h).
template <typename T>
inline constexpr char kFieldLetter = '\0';
template <>
inline constexpr char kFieldLetter<std::uint8_t> = 'b';
template <>
inline constexpr char kFieldLetter<std::int16_t> = 'h';
template <>
inline constexpr char kFieldLetter<std::int32_t> = 'i';
template <>
inline constexpr char kFieldLetter<float> = 'f';
template <>
inline constexpr char kFieldLetter<TPagePoint> = 'p';
template <>
inline constexpr char kFieldLetter<TPageRect> = 'r';
template <>
inline constexpr char kFieldLetter<std::string_view> = 's';
template <>
inline constexpr char kFieldLetter<TGraphicField> = 'g';
template <>
inline constexpr char kFieldLetter<std::span<const TPagePoint>> = 'n';
template <>
inline constexpr char kFieldLetter<std::span<const std::uint8_t>> = 'B';
template <>
inline constexpr char kFieldLetter<TVariableField> = 'v';
template <>
inline constexpr char kFieldLetter<TPatternField> = 'o';

/// Whether fields of these types, in this order, are the payload of record `code` in the
/// current version.
template <typename... Fields>
consteval bool spellsLayout(TRecordCode code) {
    constexpr std::array<char, sizeof...(Fields) + 1> kLetters{kFieldLetter<Fields>..., '\0'};
    const TLayoutFields fields = recordFields(code, kCurrentVersion);
    return fields.view() == std::string_view(kLetters.data(), sizeof...(Fields));
}

class TSnapshotWriter {
public:
    explicit TSnapshotWriter(platform::TStream& stream, int version = kCurrentVersion)
        : stream_(stream)
        , version_(version) {}

    std::int64_t position() const { return stream_.position(); }

    void writeU8(std::uint8_t value);
    void writeI16(std::int16_t value);
    void writeI32(std::int32_t value);
    void writeF32(float value);
    /// A text with the length prefix of the writer's version; longer texts than the format
    /// holds fail.
    void writeString(std::string_view text);
    void writePoint(TPagePoint point);
    void writeRect(TPageRect rect);
    void writeBytes(std::span<const std::uint8_t> bytes);

    /// Writes record `Code`: its code, then the fields, whose types must spell the record's
    /// layout in the record table (records are written in the current version's layout).
    /// Gives the offset at which each field starts.
    template <TRecordCode Code, typename... Fields>
    std::array<std::int64_t, sizeof...(Fields)> writeRecord(const Fields&... fields) {
        static_assert(spellsLayout<Fields...>(Code),
                      "the field types are not the record's layout in the record table");
        writeU8(Code);
        std::array<std::int64_t, sizeof...(Fields)> at{};
        std::size_t next = 0;
        ((at[next++] = position(), writeField(fields)), ...);
        return at;
    }
    /// Overwrites a value written earlier and returns to the end.
    void patchI16(std::int64_t at, std::int16_t value);
    void patchI32(std::int64_t at, std::int32_t value);

private:
    void writeField(std::uint8_t value) { writeU8(value); }
    void writeField(std::int16_t value) { writeI16(value); }
    void writeField(std::int32_t value) { writeI32(value); }
    void writeField(float value) { writeF32(value); }
    void writeField(TPagePoint point) { writePoint(point); }
    void writeField(const TPageRect& rect) { writeRect(rect); }
    void writeField(std::string_view text) { writeString(text); }
    void writeField(const TGraphicField& graphic);
    /// The count field holds the number of points after the first.
    void writeField(std::span<const TPagePoint> points);
    void writeField(std::span<const std::uint8_t> bytes);
    void writeField(const TVariableField& value);
    void writeField(const TPatternField& pattern);

    platform::TStream& stream_;
    int version_;
};

} // namespace snapshot
