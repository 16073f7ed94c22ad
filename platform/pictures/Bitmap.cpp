/*
 * Decodes a BMP file image into a 32-bit picture and stretches it onto a surface; stretchDraw is
 * stretchBits with a plain copy and no smoothing.
 */
#include "platform/pictures/Bitmap.h"

#include "platform/gdi/Surface.h"
#include "platform/pictures/Dib.h"

namespace platform {

void TBitmap::load(std::span<const std::uint8_t> bytes) {
    const QImage image = decodeBmpFile(bytes);
    if (image.isNull()) {
        throw EInvalidGraphic("Bitmap image is not valid");
    }
    // Assigned only after decoding succeeded, so a failed load leaves the previous picture in
    // place.
    image_ = toImage32(image.convertToFormat(QImage::Format_RGB32));
}

void TBitmap::stretchDraw(gdi::Surface& surface, const gdi::Rect& dest) const {
    stretchBits(surface, dest, gdi::SRCCOPY, gdi::StretchMode::ColorOnColor);
}

void TBitmap::stretchBits(gdi::Surface& surface, const gdi::Rect& dest, gdi::Rop3 rop,
                          gdi::StretchMode mode) const {
    if (empty()) {
        return;
    }
    const gdi::StretchMode before = surface.stretchMode();
    surface.setStretchMode(mode);
    surface.stretchBlt(dest, image_, {0, 0, image_.width, image_.height}, rop);
    // Puts the surface's own mode back, so that later drawing is not affected.
    surface.setStretchMode(before);
}

} // namespace platform
