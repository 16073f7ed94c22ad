// Device-independent bitmaps: BMP file images and the bare DIBs metafiles carry.
//
// Qt's BMP reader does the decoding wherever it accepts the data; a DIB from a metafile is
// handed to it behind a synthetic file header. Our own decoder covers what Qt refuses (odd
// header sizes, colour tables shorter than the depth implies, short RLE streams) and is the
// one place that checks the header against the bytes before anything is allocated.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <QImage>

#include <cstdint>
#include <span>

namespace platform {

/// The largest image we decode, in pixels: far above any real report picture, low enough that
/// a forged header cannot make us allocate more than a few hundred megabytes.
inline constexpr std::int64_t kMaxDibPixels = std::int64_t{1} << 26;

/// Decodes a whole BMP file image ("BM" file header, info header, colour table, bits).
/// Returns a null image when the data is not a bitmap we can read.
QImage decodeBmpFile(std::span<const std::uint8_t> file);

/// Decodes a DIB given as its info header with colour table (and bit-field masks) and,
/// separately, its bits. `info` may extend beyond the colour table; extra bytes are ignored.
/// With `keepAlpha` a 32-bit DIB keeps its fourth byte as alpha (for alpha blends); every
/// other image comes back opaque.
QImage decodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                 bool keepAlpha = false);

/// Decodes a packed DIB: info header, colour table and bits in one block.
QImage decodePackedDib(std::span<const std::uint8_t> packed);

/// The byte count of the info header plus colour table (and masks) of a DIB header, or 0 when
/// the header is not one we know. Metafile records use it to find the bits of packed DIBs.
std::size_t dibHeaderAndColoursSize(std::span<const std::uint8_t> info);

/// The pixels of an image as the surface takes them (0xAARRGGBB, rows top-down).
gdi::Image32 toImage32(const QImage& image);

} // namespace platform
