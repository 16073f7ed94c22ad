// The read primitives of the snapshot format over a seekable stream.
//
// Every read is bounds-checked: data that ends inside a field fails with the platform's stream
// read error, and no buffer is allocated from a length before that length has been checked
// against the bytes that remain. Offsets read from the file (graphic references, variable
// links) are checked against the stream before they are followed.
#pragma once

#include "platform/core/Stream.h"
#include "snapshot/RPDefine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace snapshot {

/// A position on the page in inches, X rightwards and Y downwards from the top-left corner.
struct TPagePoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const TPagePoint&, const TPagePoint&) = default;
};

struct TPageRect {
    TPagePoint topLeft;
    TPagePoint bottomRight;
    friend bool operator==(const TPageRect&, const TPageRect&) = default;
};

/// The picture data of a graphic block, with the kind it was stored as.
struct TGraphicBlock {
    std::uint8_t kind = 0;   // TGraphicKind, without the reference flag
    bool referenced = false; // the data was taken from an earlier block
    std::vector<std::uint8_t> data;
};

class TSnapshotReader {
public:
    /// `version` decides which text-length form is recognised; it may be set once the header's
    /// version is known.
    explicit TSnapshotReader(platform::TStream& stream, int version = kCurrentVersion)
        : stream_(stream)
        , version_(version) {}

    int version() const { return version_; }
    void setVersion(int version) { version_ = version; }
    platform::TStream& stream() { return stream_; }

    std::int64_t position() const { return stream_.position(); }
    std::int64_t size() const { return stream_.size(); }
    /// Moves to an offset read from the file; one outside the stream is a damaged file.
    void seekTo(std::int64_t offset);

    std::uint8_t readU8();
    std::int16_t readI16();
    std::int32_t readI32();
    float readF32();
    /// A text in its stored bytes (Windows-1252), without token expansion.
    std::string readString();
    TPagePoint readPoint();
    TPageRect readRect();
    /// A graphic block, following a reference to an earlier block's data.
    TGraphicBlock readGraphic();
    /// A variable value, following links (which may chain) and returning to the byte after the
    /// slot read here. A placeholder that was never filled in yields an empty value.
    std::string readVariableValue();
    /// Reads `count` bytes, checked against what remains.
    std::vector<std::uint8_t> readBytes(std::int64_t count);
    /// Passes over `count` bytes, checked against what remains.
    void skip(std::int64_t count);

private:
    std::string readVariableValueAt(int linksFollowed);

    platform::TStream& stream_;
    int version_;
};

/// Fails with the format's message for a damaged or invalid record.
[[noreturn]] void throwUnexpectedCode();

} // namespace snapshot
