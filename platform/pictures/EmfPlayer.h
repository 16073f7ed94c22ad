// Plays an enhanced metafile onto a surface, mapped into a destination rectangle.
//
// The player keeps the metafile's own device-context state (mapping mode, window and viewport,
// world transform, object table, saved levels) and hands the surface one transform from the
// metafile's logical units to destination pixels. Every record is checked against its size
// before a field is read; a record that does not fit ends playback, a record whose counts do
// not fit its size is skipped.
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

/// What the header of an enhanced metafile says about its size.
struct EmfHeader {
    gdi::Rect bounds;      ///< inclusive device-unit bounds of the drawing
    gdi::Rect frame;       ///< inclusive frame in 0.01 mm
    gdi::Size device;      ///< reference device in pixels
    gdi::Size millimetres; ///< reference device in millimetres
    std::uint32_t handles = 0;
    std::size_t headerSize = 0;

    /// The frame in reference-device pixels (left, top, width, height as doubles).
    struct Box {
        double left = 0, top = 0, width = 0, height = 0;
    };
    Box frameInPixels() const;
    /// Natural size in pixels: the frame's physical size at 96 pixels per inch.
    gdi::Size naturalSize() const;
};

/// Reads the header; nullopt when the bytes are not an enhanced metafile.
std::optional<EmfHeader> readEmfHeader(const ByteView& file);

/// Plays the records onto the surface so that the frame fills `dest`. The surface's state is
/// saved before and restored after.
void playEmf(gdi::Surface& surface, const ByteView& file, const EmfHeader& header,
             const gdi::Rect& dest);

/// The record types the player reads, in code order; records of other types are skipped.
std::span<const MetafileRecordType> emfRecordTypes();

} // namespace platform
