// A device-independent bitmap: loads a BMP file image and keeps its pixels as a 32-bit image.
#pragma once

#include "platform/pictures/Graphic.h"

namespace platform {

class TBitmap final : public TGraphic {
public:
    TBitmap() = default;
    explicit TBitmap(gdi::Image32 image)
        : image_(std::move(image)) {}

    bool empty() const override { return image_.isNull(); }
    int width() const override { return image_.width; }
    int height() const override { return image_.height; }

    /// The pixels, opaque, rows top-down: what a stretch-bits operation is given.
    const gdi::Image32& image() const { return image_; }
    void setImage(gdi::Image32 image) { image_ = std::move(image); }

    /// Copies the whole bitmap into `dest`, resampled to the nearest pixel.
    void stretchDraw(gdi::Surface& surface, const gdi::Rect& dest) const override;
    /// Stretches the whole bitmap into `dest` with the given raster operation, smoothed
    /// (halftone) or to the nearest pixel.
    void stretchBits(gdi::Surface& surface, const gdi::Rect& dest, gdi::Rop3 rop,
                     gdi::StretchMode mode) const;

protected:
    void load(std::span<const std::uint8_t> bytes) override;

private:
    gdi::Image32 image_;
};

} // namespace platform
