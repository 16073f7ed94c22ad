// An icon: loads an ICO file image (its largest picture) and draws it with its transparency.
#pragma once

#include "platform/pictures/Graphic.h"

namespace platform {

class TIcon final : public TGraphic {
public:
    bool empty() const override { return image_.isNull(); }
    int width() const override { return image_.width; }
    int height() const override { return image_.height; }

    /// The chosen picture with its alpha channel (0xAARRGGBB, not premultiplied).
    const gdi::Image32& image() const { return image_; }

    void stretchDraw(gdi::Surface& surface, const gdi::Rect& dest) const override;

protected:
    void load(std::span<const std::uint8_t> bytes) override;

private:
    gdi::Image32 image_;
};

} // namespace platform
