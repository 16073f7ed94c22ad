/*
 * Decodes the snapshot's numbers, texts, graphics and variable values from the stream's current
 * position, each read moving on past what it took. The larger reads are built from readU8,
 * readI16, readI32 and readBytes. Graphics and variable values may point elsewhere in the stream;
 * those reads jump there, fetch the data and come back, so the caller goes on with the next field.
 * The version set on the reader changes only how text lengths are read.
 */
#include "snapshot/SnapshotReader.h"

#include "platform/core/Errors.h"

#include <bit>

namespace snapshot {

namespace {

// Links of variable values may chain, but a chain that long can only be a loop in a damaged
// file; the bound keeps such a file from hanging the reader.
constexpr int kMaxVariableLinks = 64;

} // namespace

void throwUnexpectedCode() {
    throw platform::EReportError(std::string(kMsgUnexpectedCode));
}

void TSnapshotReader::seekTo(std::int64_t offset) {
    // An offset equal to the size is let through; the next read there then fails for lack of data.
    if (offset < 0 || offset > stream_.size()) {
        throwUnexpectedCode();
    }
    stream_.seek(offset);
}

std::uint8_t TSnapshotReader::readU8() {
    std::uint8_t value = 0;
    stream_.readBuffer(&value, 1);
    return value;
}

std::int16_t TSnapshotReader::readI16() {
    std::uint8_t b[2];
    stream_.readBuffer(b, sizeof b);
    // Low byte first: 0x34 0x12 gives 0x1234, and 0xFF 0xFF gives -1.
    return static_cast<std::int16_t>(b[0] | (b[1] << 8));
}

std::int32_t TSnapshotReader::readI32() {
    std::uint8_t b[4];
    stream_.readBuffer(b, sizeof b);
    // The bytes are widened to unsigned before shifting, because a top byte of 0x80 or more would
    // not fit a signed int after a shift by 24.
    return static_cast<std::int32_t>(std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) |
                                     (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24));
}

float TSnapshotReader::readF32() {
    return std::bit_cast<float>(static_cast<std::uint32_t>(readI32()));
}

std::string TSnapshotReader::readString() {
    std::int64_t length = readU8();
    // In the long form the first byte is the high half of length plus kLongStringMarker, unlike
    // the low-first numbers elsewhere. Older versions take any first byte as the whole length, up
    // to 255.
    if (length > kMaxShortStringLength && version_ >= kVersionLongStrings) {
        const std::int64_t second = readU8();
        length = ((length << 8) | second) - kLongStringMarker;
    }
    if (length > stream_.remaining()) {
        throw platform::EReadError();
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    stream_.readBuffer(text.data(), text.size());
    return text;
}

TPagePoint TSnapshotReader::readPoint() {
    const double x = readF32();
    const double y = readF32();
    return {x, y};
}

TPageRect TSnapshotReader::readRect() {
    const TPagePoint topLeft = readPoint();
    const TPagePoint bottomRight = readPoint();
    return {topLeft, bottomRight};
}

std::vector<std::uint8_t> TSnapshotReader::readBytes(std::int64_t count) {
    // Counts come from signed fields in the file; a negative one must stop here, before the cast
    // to size_t makes it huge.
    if (count < 0 || count > stream_.remaining()) {
        throw platform::EReadError();
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    stream_.readBuffer(bytes.data(), bytes.size());
    return bytes;
}

void TSnapshotReader::skip(std::int64_t count) {
    if (count < 0 || count > stream_.remaining()) {
        throw platform::EReadError();
    }
    stream_.seek(stream_.position() + count);
}

TGraphicBlock TSnapshotReader::readGraphic() {
    TGraphicBlock block;
    const std::uint8_t kind = readU8();
    block.kind = kind & ~kGraphicReferenceFlag;
    block.referenced = (kind & kGraphicReferenceFlag) != 0;
    if (!block.referenced) {
        block.data = readBytes(readI32());
        return block;
    }
    // The reference names the size field of a block stored earlier; only earlier offsets can
    // hold one, which also keeps a reference from pointing at itself.
    const std::int64_t reference = readI32();
    const std::int64_t resume = stream_.position();
    // The kind byte and the reference take 5 bytes, so resume - 5 is where this block begins. For
    // a block at 200, resume is 205 and the reference must lie from 1 to 199.
    if (reference <= 0 || reference >= resume - 5) {
        throwUnexpectedCode();
    }
    stream_.seek(reference);
    block.data = readBytes(readI32());
    stream_.seek(resume);
    return block;
}

std::string TSnapshotReader::readVariableValue() {
    return readVariableValueAt(0);
}

std::string TSnapshotReader::readVariableValueAt(int linksFollowed) {
    const std::uint8_t slotSize = readU8();
    const std::uint8_t lengthOrLink = readU8();
    // The whole slot is read before it is judged, so each return below leaves the stream just
    // after it, even when the value is empty.
    const std::vector<std::uint8_t> slot = readBytes(slotSize);

    if (lengthOrLink == kVariableLinkToPlaceholder || lengthOrLink == kVariableLinkRedeclared) {
        if (slot.size() < 4) {
            return {};
        }
        const auto link = static_cast<std::int32_t>(
            std::uint32_t{slot[0]} | (std::uint32_t{slot[1]} << 8) |
            (std::uint32_t{slot[2]} << 16) | (std::uint32_t{slot[3]} << 24));
        // The sign is dropped and the magnitude is the offset. Widening first lets -2147483648 be
        // negated without overflow.
        const std::int64_t target = link < 0 ? -static_cast<std::int64_t>(link) : link;
        if (target == 0) {
            return {}; // a placeholder never filled in
        }
        // The count starts at 0, so 64 links are followed and the 65th fails.
        if (linksFollowed >= kMaxVariableLinks) {
            throwUnexpectedCode();
        }
        // Each level of the recursion restores its own position, so a chain unwinds back to the
        // first slot.
        const std::int64_t resume = stream_.position();
        seekTo(target);
        std::string value = readVariableValueAt(linksFollowed + 1);
        stream_.seek(resume);
        return value;
    }
    // A slot larger than any writer makes, or a length beyond its slot, has no defined value.
    if (slotSize > kMaxVariableSlot || lengthOrLink > slotSize) {
        return {};
    }
    return {slot.begin(), slot.begin() + lengthOrLink};
}

} // namespace snapshot
