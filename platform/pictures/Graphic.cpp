/*
 * Maps a stored kind number to a concrete picture class, handing the caller sole ownership of an
 * object still to be loaded.
 */
#include "platform/pictures/Graphic.h"

#include "platform/pictures/Bitmap.h"
#include "platform/pictures/Icon.h"
#include "platform/pictures/Metafile.h"

namespace platform {

std::unique_ptr<TGraphic> createGraphic(int kind) {
    switch (kind) {
    case static_cast<int>(TGraphicKind::gkBitmap):
        return std::make_unique<TBitmap>();
    case static_cast<int>(TGraphicKind::gkMetafile):
        return std::make_unique<TMetafile>();
    case static_cast<int>(TGraphicKind::gkIcon):
        return std::make_unique<TIcon>();
    // Takes gkOther (4) as well as 0 or negative numbers; nothing is thrown, so test the pointer
    // before loading.
    default:
        return nullptr;
    }
}

} // namespace platform
