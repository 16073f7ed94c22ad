// Pieces the EMF and WMF players share: the object table, the mapping of the old platform's
// pen, brush, font, raster-mode and region-mode codes to surface values, and text decoding.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/pictures/ByteView.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

namespace gdi {
class Surface;
struct TextOutOptions;
} // namespace gdi

/// A pen, brush or font created by a metafile record; Other stands for palettes, regions and
/// kinds we do not draw with, which still occupy their slot.
struct PictureObject {
    enum class Kind { Pen, Brush, Font, Other };
    Kind kind = Kind::Other;
    gdi::Pen pen;
    gdi::Brush brush;
    gdi::LogFont logFont;
    /// Realised on first selection and kept while the object lives.
    gdi::FontPtr font;
};

/// The metafile's object table. Indices come from the file and are bounded so that a forged
/// index cannot make the table grow without limit.
class PictureObjectTable {
public:
    static constexpr std::uint32_t MaxObjects = 65536;

    void put(std::uint32_t index, PictureObject object);
    PictureObject* find(std::uint32_t index);
    void erase(std::uint32_t index) { objects_.erase(index); }
    /// The lowest free index (the rule of Windows metafiles, whose records do not name the
    /// slot), or MaxObjects when all are taken.
    std::uint32_t lowestFree() const;

private:
    std::unordered_map<std::uint32_t, PictureObject> objects_;
};

/// The raster mode of a ROP2 code (1 black .. 16 white); nullopt for codes outside.
std::optional<gdi::TPenMode> penModeFromRop2(std::uint32_t rop2);

/// A pen from the low-word style of a logical pen (solid, dash, ..., inside frame).
gdi::Pen penFromStyle(std::uint32_t style, int width, gdi::Color color);

/// A brush from a logical brush's style, colour and hatch.
gdi::Brush brushFromLogBrush(std::uint32_t style, gdi::Color color, std::uint32_t hatch);

/// The stock object of a stock index (white brush 0 ... DC pen 19); nullopt for others.
std::optional<PictureObject> stockObject(std::uint32_t index);

/// How a region mode (1 and, 2 or, 3 xor, 4 diff, 5 copy) combines; And for unknown modes.
gdi::ClipCombine clipCombineFromRegionMode(std::uint32_t mode);

/// Applies a font's pitch-and-family byte.
gdi::FontPitch pitchFromPitchAndFamily(std::uint8_t pitchAndFamily);

/// UTF-16 code units (little-endian) to UTF-8; `advancesIn` (one per code unit, may be empty)
/// becomes one advance per code point in `advancesOut`. Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(const ByteView& units, std::size_t count,
                        const std::vector<int>& advancesIn, std::vector<int>& advancesOut);

/// The device rectangle covering `logical` mapped by `t` (rounded, kept in range).
gdi::Rect deviceBounds(const gdi::Transform& t, const gdi::Rect& logical);

/// The DIB at `offBmi` (header and colours, `cbBmi` bytes) with bits at `offBits` inside a
/// record, decoded; nullopt when either part lies outside the record or is not a bitmap.
std::optional<gdi::Image32> recordDib(const ByteView& record, std::size_t offBmi, std::size_t cbBmi,
                                      std::size_t offBits, std::size_t cbBits,
                                      bool keepAlpha = false);

/// Whether the DIB whose header is at `offBmi` stores its rows bottom-up, which puts the
/// origin of source coordinates at its lower-left corner.
bool dibIsBottomUp(const ByteView& record, std::size_t offBmi);

/// Draws text under the transform `t` (set as the surface's world transform) with its glyphs
/// upright on the device: where `t` mirrors an axis, as metric mapping modes and y-up windows
/// do, the text is mirrored back about its reference point.
void extTextOutUpright(gdi::Surface& surface, const gdi::Transform& t, gdi::Point origin,
                       const std::string& utf8, const gdi::TextOutOptions& options);

/// Selects a pen, brush or font object on the surface with the given raster mode.
void selectPictureObject(gdi::Surface& surface, PictureObject& object, gdi::TPenMode rop2);

} // namespace platform
