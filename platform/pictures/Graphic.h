// Picture classes that load from a stream and draw onto a surface: the bitmap, metafile and
// icon of the report engine's graphic blocks.
//
// A graphic is loaded once from its standard file image and may be drawn any number of times,
// at its natural size (Draw) or stretched into a rectangle (StretchDraw). Bad data fails the
// load with EInvalidGraphic when nothing of it can be used; a metafile whose records are
// damaged later on loads and draws what it can.
#pragma once

#include "platform/core/Errors.h"
#include "platform/gdi/GdiTypes.h"

#include <cstdint>
#include <memory>
#include <span>

namespace platform {

namespace gdi {
class Surface;
}

/// The data of a picture is not a picture of its class.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

/// The kind byte of a graphic block (without its reference flag). gkOther names data no
/// picture class loads; createGraphic() gives no picture for it.
enum TGraphicKind : std::uint8_t { gkBitmap = 1, gkMetafile = 2, gkIcon = 3, gkOther = 4 };

class TGraphic {
public:
    virtual ~TGraphic() = default;
    TGraphic(const TGraphic&) = delete;
    TGraphic& operator=(const TGraphic&) = delete;

    /// Loads a whole file image held in memory.
    void loadFromBytes(std::span<const std::uint8_t> bytes) { load(bytes); }

    virtual bool empty() const = 0;
    /// Natural size in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;

    /// Draws at the natural size with the top-left corner at (x, y).
    void draw(gdi::Surface& surface, int x, int y) const {
        stretchDraw(surface, {x, y, x + width(), y + height()});
    }
    /// Draws stretched into `dest` (right and bottom exclusive). An empty graphic draws nothing.
    virtual void stretchDraw(gdi::Surface& surface, const gdi::Rect& dest) const = 0;

protected:
    TGraphic() = default;
    virtual void load(std::span<const std::uint8_t> bytes) = 0;
};

/// A new, empty graphic of the class a graphic block names (1 bitmap, 2 metafile, 3 icon), or
/// null for any other kind (the format has no class to rebuild those from).
std::unique_ptr<TGraphic> createGraphic(int kind);

} // namespace platform
