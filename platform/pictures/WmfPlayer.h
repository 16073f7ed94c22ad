// Plays a Windows metafile (with or without the placeable header) onto a surface, mapped into
// a destination rectangle.
//
// Records are counted in 16-bit words; every record is checked against the bytes that hold it
// and a size below the record header's own ends playback.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/pictures/ByteView.h"
#include "platform/pictures/RecordTable.h"

#include <optional>
#include <span>

namespace platform {

namespace gdi {
class Surface;
}

struct WmfHeader {
    bool placeable = false;
    /// The picture's box in logical units: the placeable header's, or for a plain metafile the
    /// first window origin and extent its records set.
    gdi::Rect box;
    /// Logical units per inch of a placeable metafile.
    int unitsPerInch = 0;
    std::size_t recordsAt = 0;
    gdi::Size naturalSize;
};

std::optional<WmfHeader> readWmfHeader(const ByteView& file);

void playWmf(gdi::Surface& surface, const ByteView& file, const WmfHeader& header,
             const gdi::Rect& dest);

/// The record types the player reads, in function order; records of other types are skipped.
std::span<const MetafileRecordType> wmfRecordTypes();

} // namespace platform
