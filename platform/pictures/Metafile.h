// A metafile: an enhanced metafile (EMF) or a Windows metafile (placeable or plain WMF),
// played back onto a surface.
#pragma once

#include "platform/pictures/Graphic.h"

#include <vector>

namespace platform {

class TMetafile final : public TGraphic {
public:
    enum class Format { None, Enhanced, Windows };

    bool empty() const override { return format_ == Format::None; }
    /// Natural size in pixels: the enhanced metafile's frame at 96 pixels per inch, the
    /// placeable header's box at 96 pixels per inch, or a plain metafile's window extent.
    int width() const override { return size_.cx; }
    int height() const override { return size_.cy; }
    Format format() const { return format_; }

    /// Plays the records so that the picture's frame fills `dest`, clipped to it.
    void stretchDraw(gdi::Surface& surface, const gdi::Rect& dest) const override;

protected:
    void load(std::span<const std::uint8_t> bytes) override;

private:
    std::vector<std::uint8_t> bytes_;
    Format format_ = Format::None;
    gdi::Size size_;
};

} // namespace platform
