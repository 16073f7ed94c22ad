/*
 * Copies a picture's bytes from a stream into memory for the concrete class's load to parse, and
 * makes an empty picture object from a kind number, or null for an unknown one.
 */
#include "platform/pictures/Graphic.h"

#include "platform/core/Stream.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/Icon.h"
#include "platform/pictures/Metafile.h"

#include <vector>

namespace platform {

void TGraphic::loadFromStream(TStream& stream, std::int64_t size) {
    // Checked before the buffer is allocated, so a forged size cannot claim more memory than the
    // stream has bytes.
    if (size < 0 || size > stream.remaining()) {
        throw EReadError();
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    stream.readBuffer(bytes.data(), bytes.size());
    load(bytes);
}

std::unique_ptr<TGraphic> createGraphic(int kind) {
    switch (kind) {
    case static_cast<int>(TGraphicKind::gkBitmap):
        return std::make_unique<TBitmap>();
    case static_cast<int>(TGraphicKind::gkMetafile):
        return std::make_unique<TMetafile>();
    case static_cast<int>(TGraphicKind::gkIcon):
        return std::make_unique<TIcon>();
    default:
        return nullptr;
    }
}

} // namespace platform
