// Pieces the EMF and WMF players share: the object table, the mapping of the old platform's
// pen, brush, font, raster-mode and region-mode codes to surface values, and text decoding.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Surface.h"
#include "platform/pictures/ByteView.h"

#include <algorithm>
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
    static constexpr std::uint32_t kMaxObjects = 65536;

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

/// The surface settings both kinds of metafile make from a single value of a record, as the
/// old platform reads the value.
using SurfaceSetting = void (*)(gdi::Surface& surface, std::uint32_t value);
/// 1 transparent, anything else opaque.
void setBkModeValue(gdi::Surface& surface, std::uint32_t mode);
/// 2 winding, anything else alternate.
void setPolyFillModeValue(gdi::Surface& surface, std::uint32_t mode);
/// 4 halftone, anything else colour on colour.
void setStretchBltModeValue(gdi::Surface& surface, std::uint32_t mode);
void setTextAlignValue(gdi::Surface& surface, std::uint32_t flags);
/// Colour references: the low three bytes.
void setTextColorValue(gdi::Surface& surface, std::uint32_t colorRef);
void setBkColorValue(gdi::Surface& surface, std::uint32_t colorRef);
/// 2 clockwise, anything else counter-clockwise.
void setArcDirectionValue(gdi::Surface& surface, std::uint32_t direction);
/// Gives the surface's pen the raster mode of a ROP2 code and keeps it in `selectedMode` for the
/// pens selected later; codes outside change nothing.
void setRop2Value(gdi::Surface& surface, gdi::TPenMode& selectedMode, std::uint32_t rop2);

/// How a region mode (1 and, 2 or, 3 xor, 4 diff, 5 copy) combines; And for unknown modes.
gdi::ClipCombine clipCombineFromRegionMode(std::uint32_t mode);

/// Applies a font's pitch-and-family byte.
gdi::FontPitch pitchFromPitchAndFamily(std::uint8_t pitchAndFamily);

/// Where a record keeps the fields of a logical font, in bytes from the start of the record.
/// Height, width, escapement and weight are signed numbers of `numberSize` bytes (4 in enhanced
/// metafiles, 2 in Windows metafiles); the flags and the character set are bytes.
struct LogFontOffsets {
    std::size_t height, width, escapement, weight;
    std::size_t italic, underline, strikeOut, charSet, pitchAndFamily;
    std::size_t numberSize;
};

/// The logical font a record gives, but for its face name, which each format stores its way.
gdi::LogFont logFontAt(const ByteView& record, const LogFontOffsets& at);

/// UTF-16 code units (little-endian) to UTF-8; `advancesIn` (one per code unit, may be empty)
/// becomes one advance per code point in `advancesOut`. Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(const ByteView& units, std::size_t count,
                        const std::vector<int>& advancesIn, std::vector<int>& advancesOut);

/// Device coordinates are kept within this magnitude: 690 inches at 300 dpi, far outside any
/// page, and small enough that forged coordinates cannot make a line or shape cost seconds.
inline constexpr std::int64_t kMaxDeviceCoordinate = std::int64_t{1} << 21;

/// The largest axis factor of a transform.
double transformScale(const gdi::Transform& t);

/// The largest logical coordinate magnitude that `t` keeps within MaxDeviceCoordinate.
int coordinateLimit(const gdi::Transform& t);

/// `t` with its translation kept within MaxDeviceCoordinate.
gdi::Transform boundedTransform(const gdi::Transform& t);

/// A value from a file clamped to ±limit.
int clampCoordinate(std::int64_t value, int limit);

/// The rectangle from (x, y) of w × h, every edge clamped to ±limit (no overflow on forged
/// sizes).
gdi::Rect sizedRect(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, int limit);

/// The font with height and width reduced so that under `t` its glyphs stay below a few
/// thousand pixels: a forged size must not make the font engine render giant glyphs.
gdi::LogFont boundedFont(gdi::LogFont font, const gdi::Transform& t);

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

/// Puts the surface into the state a device context starts a picture in (black one-pixel pen,
/// white brush, default font, black text on an opaque white background, ...), clipped to
/// `dest`. Returns the saved level to restore when the picture ends.
int beginPicture(gdi::Surface& surface, const gdi::Rect& dest);

enum class ArcShape { Arc, Chord, Pie };

/// Draws an arc, a chord or a pie (box and radial points as the old platform takes them).
void drawArcShape(gdi::Surface& surface, ArcShape shape, const gdi::Rect& box, gdi::Point start,
                  gdi::Point end);

/// The saved-state stack of a picture: each level holds the player's own state and a surface
/// save. Levels beyond a fixed depth are counted but not kept, so a picture that only saves
/// cannot grow it without limit, and a restore of them pops nothing real.
template <typename State>
class SavedLevels {
public:
    static constexpr std::size_t kMaxLevels = 256;

    void save(gdi::Surface& surface, const State& state);
    /// Restores `level` (negative: that many levels back; positive: that absolute level) into
    /// `state`; returns false (and changes nothing) when no such level was saved.
    bool restore(gdi::Surface& surface, std::int64_t level, State& state);

private:
    std::vector<State> levels_;
    std::size_t ignored_ = 0;
};

/// Selects a pen, brush or font object on the surface with the given raster mode.
void selectPictureObject(gdi::Surface& surface, PictureObject& object, gdi::TPenMode rop2,
                         const gdi::Transform& transform);

template <typename State>
void SavedLevels<State>::save(gdi::Surface& surface, const State& state) {
    if (levels_.size() >= kMaxLevels) {
        ++ignored_;
        return;
    }
    levels_.push_back(state);
    surface.save();
}

template <typename State>
bool SavedLevels<State>::restore(gdi::Surface& surface, std::int64_t level, State& state) {
    std::int64_t back = level < 0 ? -level : std::int64_t(levels_.size()) - level + 1;
    if (level < 0 && ignored_ > 0) {
        const std::int64_t skipped = std::min<std::int64_t>(back, std::int64_t(ignored_));
        ignored_ -= static_cast<std::size_t>(skipped);
        back -= skipped;
    }
    if (back < 1 || back > std::int64_t(levels_.size())) {
        return false;
    }
    state = levels_[levels_.size() - static_cast<std::size_t>(back)];
    levels_.resize(levels_.size() - static_cast<std::size_t>(back));
    surface.restore(-static_cast<int>(back));
    return true;
}

} // namespace platform
