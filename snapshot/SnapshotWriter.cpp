/*
 * Turns snapshot values into bytes at the stream's current position, with integers little-endian
 * whatever the host's byte order. Larger shapes are built from smaller ones: rectangles from
 * points, points from floats, floats from 32-bit integers. The header's writeRecord emits the code
 * byte, then picks a writeField overload by each field's type, and the offsets it returns can
 * later be given to the patch methods.
 */
#include "snapshot/SnapshotWriter.h"

#include "platform/core/Errors.h"

#include <bit>

namespace snapshot {

void TSnapshotWriter::writeU8(std::uint8_t value) {
    stream_.write(&value, 1);
}

void TSnapshotWriter::writeI16(std::int16_t value) {
    // Going through unsigned keeps the sign out of the shift: -2 becomes 0xFFFE and is stored as
    // FE FF.
    const auto u = static_cast<std::uint16_t>(value);
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(u & 0xFF),
                               static_cast<std::uint8_t>(u >> 8)};
    stream_.write(b, sizeof b);
}

void TSnapshotWriter::writeI32(std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    const std::uint8_t b[4] = {
        static_cast<std::uint8_t>(u & 0xFF), static_cast<std::uint8_t>((u >> 8) & 0xFF),
        static_cast<std::uint8_t>((u >> 16) & 0xFF), static_cast<std::uint8_t>(u >> 24)};
    stream_.write(b, sizeof b);
}

void TSnapshotWriter::writeF32(float value) {
    // Stores the float's bit pattern, not a rounded integer: 1.0f is 0x3F800000, stored as 00 00
    // 80 3F.
    writeI32(static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(value)));
}

void TSnapshotWriter::writeString(std::string_view text) {
    const bool longForm = version_ >= kVersionLongStrings;
    const std::size_t limit = longForm ? kMaxStringLength : 255;
    // Checked before the prefix goes out, so a text that is refused leaves the stream untouched.
    if (text.size() > limit) {
        throw platform::EReportError("Text too long for the snapshot format");
    }
    if (text.size() <= kMaxShortStringLength || !longForm) {
        writeU8(static_cast<std::uint8_t>(text.size()));
    } else {
        // The long prefix goes high byte first, unlike writeI16, so it cannot be replaced by a
        // call to that method.
        const auto marked = static_cast<std::uint16_t>(text.size() + kLongStringMarker);
        writeU8(static_cast<std::uint8_t>(marked >> 8));
        writeU8(static_cast<std::uint8_t>(marked & 0xFF));
    }
    stream_.write(text.data(), text.size());
}

void TSnapshotWriter::writePoint(TPagePoint point) {
    writeF32(static_cast<float>(point.x));
    writeF32(static_cast<float>(point.y));
}

void TSnapshotWriter::writeRect(TPageRect rect) {
    writePoint(rect.topLeft);
    writePoint(rect.bottomRight);
}

void TSnapshotWriter::writeBytes(std::span<const std::uint8_t> bytes) {
    stream_.write(bytes.data(), bytes.size());
}

void TSnapshotWriter::writeField(const TGraphicField& graphic) {
    // A reference takes the place of the size, and the flag in the kind byte tells them apart. For
    // a field starting at offset 100 the size field is at 101, so 101 is what a later reference
    // must hold.
    if (graphic.reference != 0) {
        writeU8(static_cast<std::uint8_t>(graphic.kind | kGraphicReferenceFlag));
        writeI32(graphic.reference);
        return;
    }
    writeU8(graphic.kind);
    writeI32(static_cast<std::int32_t>(graphic.data.size()));
    writeBytes(graphic.data);
}

void TSnapshotWriter::writeField(std::span<const TPagePoint> points) {
    // Three points are stored with a count of 2.
    writeI16(static_cast<std::int16_t>(points.size() - 1));
    for (const TPagePoint& point : points) {
        writePoint(point);
    }
}

void TSnapshotWriter::writeField(std::span<const std::uint8_t> bytes) {
    writeI32(static_cast<std::int32_t>(bytes.size()));
    writeBytes(bytes);
}

void TSnapshotWriter::writeField(const TVariableField& value) {
    writeU8(value.slotSize);
    writeU8(value.lengthOrLink);
    // The link uses four bytes of the slot, so with a slotSize of 20 the caller supplies 16 more
    // in slot.
    if (value.link) {
        writeI32(*value.link);
    }
    writeBytes(value.slot);
}

void TSnapshotWriter::writeField(const TPatternField& pattern) {
    writeU8(pattern.bitmap ? 1 : 0);
    if (pattern.bitmap) {
        writeField(*pattern.bitmap);
    }
}

void TSnapshotWriter::patchI16(std::int64_t at, std::int16_t value) {
    // Saved so that later writes carry on from here instead of overwriting what follows the
    // patched value.
    const std::int64_t end = stream_.position();
    stream_.seek(at);
    writeI16(value);
    stream_.seek(end);
}

void TSnapshotWriter::patchI32(std::int64_t at, std::int32_t value) {
    const std::int64_t end = stream_.position();
    stream_.seek(at);
    writeI32(value);
    stream_.seek(end);
}

} // namespace snapshot
