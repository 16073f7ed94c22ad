// The write primitives of the snapshot format: the mirror of TSnapshotReader, used by the
// snapshot writer and the build-time generator of the built-in printout.
#pragma once

#include "platform/core/Stream.h"
#include "snapshot/RPDefine.h"
#include "snapshot/SnapshotReader.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace snapshot {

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
    /// Overwrites a value written earlier and returns to the end.
    void patchI16(std::int64_t at, std::int16_t value);
    void patchI32(std::int64_t at, std::int32_t value);

private:
    platform::TStream& stream_;
    int version_;
};

} // namespace snapshot
