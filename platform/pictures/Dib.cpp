/*
 * Turns device-independent bitmaps into QImage pictures, and those into the surface's 32-bit
 * pixels. The entry points bring header and bits, split where needed, to decode, where parseHeader
 * checks the header and yields the DibHeader that the decoders share. Uncompressed pictures go to
 * Qt first, except 16-bit ones and 32-bit ones that keep alpha; run-length data, those exceptions
 * and whatever Qt refuses are decoded here. A null QImage stands for failure at every step.
 */
#include "platform/pictures/Dib.h"

#include "platform/pictures/ByteView.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace platform {

namespace {

enum Compression : std::uint32_t {
    biRgb = 0,
    biRle8 = 1,
    biRle4 = 2,
    biBitFields = 3,
    biAlphaBitFields = 6,
};

constexpr std::size_t kFileHeaderSize = 14;
// The short header has 16-bit sizes and 3-byte colour entries; the longer ones have 32-bit sizes
// and 4-byte entries.
constexpr std::size_t kCoreHeaderSize = 12;
constexpr std::size_t kInfoHeaderSize = 40;

struct DibHeader {
    int width = 0;
    // Positive once parsed: the sign of the stored height moves to topDown.
    int height = 0;
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = biRgb;
    // Filled only for depths up to 8, and then with one entry for every possible index, so pixel
    // values need no range check.
    std::vector<QRgb> colours;
    // Red, green and blue, in that order, for 16- and 32-bit pixels.
    std::array<std::uint32_t, 3> masks{};
    // Counted from what the header declares, so it can exceed the bytes actually present.
    std::size_t headerAndColours = 0;

    std::size_t stride() const {
        // Rows are padded to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 =
        // 3 units, 12 bytes.
        return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32) *
               4;
    }
};

bool knownDepth(int bitCount) {
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
           bitCount == 32;
}

// Accepts a header only when depth, size and compression fit together, so the decoders can rely on
// a positive width and height and a nonzero stride. A colour table cut short is no reason to
// refuse.
std::optional<DibHeader> parseHeader(const ByteView& info) {
    DibHeader h;
    const std::uint32_t headerSize = info.u32(0);
    std::size_t entrySize = 4;
    std::size_t colourCount = 0;
    if (headerSize == kCoreHeaderSize && info.contains(0, kCoreHeaderSize)) {
        h.width = info.u16(4);
        h.height = info.u16(6);
        h.bitCount = info.u16(10);
        entrySize = 3;
        colourCount = h.bitCount <= 8 ? (std::size_t{1} << h.bitCount) : 0;
        h.headerAndColours = kCoreHeaderSize;
    } else if (headerSize >= kInfoHeaderSize && headerSize <= 4096 &&
               info.contains(0, kInfoHeaderSize)) {
        h.width = info.i32(4);
        const std::int32_t height = info.i32(8);
        // This value has no positive counterpart in 32 bits, so negating it below would overflow.
        if (height == INT32_MIN) {
            return std::nullopt;
        }
        h.topDown = height < 0;
        h.height = height < 0 ? -height : height;
        h.bitCount = info.u16(14);
        h.compression = info.u32(16);
        const std::uint32_t used = info.u32(32);
        h.headerAndColours = headerSize;
        if (h.compression == biBitFields || h.compression == biAlphaBitFields) {
            // Masks sit at the same place whether the header holds them or they follow it.
            h.masks = {info.u32(40), info.u32(44), info.u32(48)};
            // A header of 52 bytes or more already contains the three masks (40 + 12). After a
            // shorter one they push the colour table back by 12 bytes, or by 16 with an alpha
            // mask.
            if (headerSize < 52) {
                h.headerAndColours += h.compression == biAlphaBitFields ? 16 : 12;
            }
        }
        if (h.bitCount <= 8) {
            const std::size_t full = std::size_t{1} << std::min(h.bitCount, 8);
            // A count of 0 means the full table: 16 entries at 4 bits. Larger counts than the
            // depth can index are cut to it.
            colourCount = used == 0 ? full : std::min<std::size_t>(used, full);
        } else {
            // A colour table beside true-colour pixels only says how to map them to a palette;
            // it still sits between header and bits.
            colourCount = std::min<std::size_t>(used, 65536);
        }
    } else {
        return std::nullopt;
    }
    if (!knownDepth(h.bitCount) || h.width <= 0 || h.height <= 0) {
        return std::nullopt;
    }
    // Multiplied in 64 bits, since two large 32-bit sizes would overflow an int.
    if (static_cast<std::int64_t>(h.width) * h.height > kMaxDibPixels) {
        return std::nullopt;
    }
    const bool rle = h.compression == biRle8 || h.compression == biRle4;
    if ((h.compression == biRle8 && h.bitCount != 8) ||
        (h.compression == biRle4 && h.bitCount != 4) ||
        ((h.compression == biBitFields || h.compression == biAlphaBitFields) && h.bitCount != 16 &&
         h.bitCount != 32) ||
        (h.compression != biRgb && !rle && h.compression != biBitFields &&
         h.compression != biAlphaBitFields)) {
        return std::nullopt;
    }
    // Kept before the table's length is added, because the entries are read from here.
    const std::size_t tableOffset = h.headerAndColours;
    h.headerAndColours += colourCount * entrySize;
    if (h.bitCount <= 8) {
        h.colours.resize(std::size_t{1} << h.bitCount, qRgb(0, 0, 0));
        for (std::size_t i = 0; i < colourCount && i < h.colours.size(); ++i) {
            const std::size_t at = tableOffset + i * entrySize;
            if (!info.contains(at, 3)) {
                break; // a short table leaves the remaining entries black
            }
            // Entries are stored as blue, green, red.
            h.colours[i] = qRgb(info.u8(at + 2), info.u8(at + 1), info.u8(at));
        }
    }
    // Without masks of their own, 16-bit pixels have 5 bits per channel and 32-bit pixels 8.
    if (h.compression == biRgb && h.bitCount == 16) {
        h.masks = {0x7C00, 0x03E0, 0x001F};
    } else if (h.compression == biRgb && h.bitCount == 32) {
        h.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    }
    return h;
}

/// Scales the bits of one mask to 0..255.
struct Channel {
    int shift = 0;
    std::uint32_t max = 0;

    explicit Channel(std::uint32_t mask) {
        if (mask == 0) {
            return;
        }
        // Ends because the mask is not 0 here. For 0x7C00 it leaves a shift of 10 and a max of 31.
        while ((mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        max = mask;
    }
    int operator()(std::uint32_t pixel) const {
        if (max == 0) {
            return 0;
        }
        const std::uint64_t v = (pixel >> shift) & max;
        // The highest value gives exactly 255. With a max of 31, a value of 16 gives 16 * 255 / 31
        // = 131.
        return static_cast<int>(v * 255 / max);
    }
};

QImage decodeUncompressed(const DibHeader& h, const ByteView& bits, bool keepAlpha) {
    const std::size_t stride = h.stride();
    // Dividing instead of multiplying stride by height avoids overflow; past this check every row
    // read below lies inside the bits.
    if (stride == 0 || bits.size() / stride < static_cast<std::size_t>(h.height)) {
        return {};
    }
    const bool alpha = keepAlpha && h.bitCount == 32;
    QImage image(h.width, h.height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        return {};
    }
    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]);
    for (int row = 0; row < h.height; ++row) {
        const std::uint8_t* src = bits.data() + static_cast<std::size_t>(row) * stride;
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(h.topDown ? row : h.height - 1 - row));
        for (int x = 0; x < h.width; ++x) {
            switch (h.bitCount) {
            case 1:
                // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
                dst[x] = h.colours[(src[x / 8] >> (7 - x % 8)) & 1];
                break;
            case 4:
                // The even pixel of each pair is in the high half of the byte.
                dst[x] = h.colours[(src[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F];
                break;
            case 8:
                dst[x] = h.colours[src[x]];
                break;
            case 16: {
                const std::uint32_t p = src[2 * x] | (src[2 * x + 1] << 8);
                dst[x] = qRgb(red(p), green(p), blue(p));
                break;
            }
            case 24:
                dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
                break;
            default: {
                const std::uint32_t p = static_cast<std::uint32_t>(src[4 * x]) |
                                        (static_cast<std::uint32_t>(src[4 * x + 1]) << 8) |
                                        (static_cast<std::uint32_t>(src[4 * x + 2]) << 16) |
                                        (static_cast<std::uint32_t>(src[4 * x + 3]) << 24);
                // Alpha is the fourth byte as stored, whatever the masks say.
                dst[x] = alpha ? qRgba(red(p), green(p), blue(p), src[4 * x + 3])
                               : qRgb(red(p), green(p), blue(p));
                break;
            }
            }
        }
    }
    return image;
}

/// Run-length decoding. Pixels the stream skips (deltas, early line ends) keep colour 0 of the
/// table; a stream that ends early leaves the rest of the picture that way too.
QImage decodeRle(const DibHeader& h, const ByteView& bits) {
    // Runs and deltas expand a few bytes to many pixels, but not without limit: every row
    // needs its line end. Large pictures must bring some bytes for their size.
    const std::int64_t pixels = std::int64_t{h.width} * h.height;
    // Up to 4194304 pixels no minimum applies; 8192 by 1024 pixels need at least 8192 bytes.
    if (pixels > (std::int64_t{1} << 22) && pixels / 1024 > std::int64_t(bits.size())) {
        return {};
    }
    QImage image(h.width, h.height, QImage::Format_RGB32);
    if (image.isNull()) {
        return {};
    }
    // The table cannot be empty: run-length data is accepted only at 4 or 8 bits.
    image.fill(h.colours[0]);
    const bool four = h.compression == biRle4;
    int x = 0;
    int y = 0; // counted from the bottom row
    // Drops pixels outside the picture but still advances x, so an overlong literal run is cut at
    // the row's end and does not wrap into the next row.
    auto put = [&](int index) {
        if (x < h.width && y < h.height) {
            reinterpret_cast<QRgb*>(image.scanLine(h.height - 1 - y))[x] =
                h.colours[static_cast<std::size_t>(index) % h.colours.size()];
        }
        ++x;
    };
    std::size_t at = 0;
    while (at + 1 < bits.size() && y < h.height) {
        const int count = bits.u8(at);
        const int value = bits.u8(at + 1);
        at += 2;
        if (count > 0) {
            // At 4 bits the two halves of the value alternate: count 5 with value 0x12 gives 1, 2,
            // 1, 2, 1.
            for (int i = 0; i < count && x < h.width; ++i) {
                put(four ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            }
        } else if (value == 0) {
            // A count of 0 makes the second byte a command: 0 ends the row, 1 ends the picture, 2
            // moves the position, and 3 or more announces that many literal pixels.
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (!bits.contains(at, 2)) {
                break;
            }
            // The move is relative, right and up, and may leave the picture; put and the loop
            // condition handle that.
            x += bits.u8(at);
            y += bits.u8(at + 1);
            at += 2;
        } else {
            const std::size_t bytes =
                four ? (static_cast<std::size_t>(value) + 1) / 2 : static_cast<std::size_t>(value);
            if (!bits.contains(at, bytes)) {
                break;
            }
            for (int i = 0; i < value; ++i) {
                const int byte = bits.u8(
                    at + (four ? static_cast<std::size_t>(i / 2) : static_cast<std::size_t>(i)));
                put(four ? (i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
            }
            // Literal data is padded to an even length: 5 pixels at 4 bits take 3 bytes, and 4 are
            // skipped.
            at += (bytes + 1) & ~std::size_t{1};
        }
    }
    return image;
}

// The fallback for what Qt was not given or did not read; run-length pictures have no alpha to
// keep.
QImage decodeByHand(const DibHeader& h, const ByteView& bits, bool keepAlpha) {
    if (h.compression == biRle8 || h.compression == biRle4) {
        return decodeRle(h, bits);
    }
    return decodeUncompressed(h, bits, keepAlpha);
}

/// Lets Qt's reader decode the DIB behind a file header of our making.
QImage decodeWithQt(const DibHeader& h, const ByteView& info, const ByteView& bits) {
    // Qt reads bottom-up RLE and the common headers well; top-down and short tables we keep.
    if (h.topDown || info.size() < h.headerAndColours) {
        return {};
    }
    const std::size_t total = kFileHeaderSize + h.headerAndColours + bits.size();
    // The file header's size field must hold the total, which is kept within a signed 32-bit
    // range.
    if (total > 0x7FFFFFFF) {
        return {};
    }
    QByteArray file;
    file.reserve(static_cast<qsizetype>(total));
    auto put32 = [&file](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            file.append(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    };
    file.append("BM", 2);
    put32(static_cast<std::uint32_t>(total));
    put32(0);
    // Where the bits start: 14 + 40 = 54 for a 40-byte header without masks or table.
    put32(static_cast<std::uint32_t>(kFileHeaderSize + h.headerAndColours));
    file.append(reinterpret_cast<const char*>(info.data()),
                static_cast<qsizetype>(h.headerAndColours));
    file.append(reinterpret_cast<const char*>(bits.data()), static_cast<qsizetype>(bits.size()));
    QImage image = QImage::fromData(file, "BMP");
    // A picture of another size than the parsed header says counts as unread, so the caller falls
    // back to decoding by hand.
    if (image.isNull() || image.width() != h.width || image.height() != h.height) {
        return {};
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// The common path of all entry points. Headers are checked before bits, and the choice of decoder
// depends on depth, compression and keepAlpha.
QImage decode(const ByteView& info, const ByteView& bits, bool keepAlpha = false) {
    const std::optional<DibHeader> header = parseHeader(info);
    if (!header) {
        return {};
    }
    const bool rle = header->compression == biRle8 || header->compression == biRle4;
    if (!rle && bits.size() / header->stride() < static_cast<std::size_t>(header->height)) {
        return {}; // uncompressed bits must all be there: nothing is sized by the header alone
    }
    // Ours decodes run-length deltas as the old platform does, scales 5- and 6-bit channels
    // to full intensity (Qt shifts them, so white would turn grey) and can keep alpha.
    if (!rle && header->bitCount != 16 && !(keepAlpha && header->bitCount == 32)) {
        QImage image = decodeWithQt(*header, info, bits);
        if (!image.isNull()) {
            return image;
        }
    }
    return decodeByHand(*header, bits, keepAlpha);
}

} // namespace

// The result can be larger than info, since a short table is accepted, so callers must compare it
// with what they hold. A 40-byte header at 8 bits with a count of 0 gives 40 + 256 * 4 = 1064.
std::size_t dibHeaderAndColoursSize(std::span<const std::uint8_t> info) {
    const std::optional<DibHeader> header = parseHeader(ByteView(info));
    return header ? header->headerAndColours : 0;
}

QImage decodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                 bool keepAlpha) {
    return decode(ByteView(info), ByteView(bits), keepAlpha);
}

gdi::Image32 toImage32(const QImage& source) {
    if (source.isNull()) {
        return {};
    }
    // Both formats hold a pixel as one 32-bit QRgb, which lets whole rows be copied; pictures
    // without alpha come out opaque.
    const QImage image = source.hasAlphaChannel() ? source.convertToFormat(QImage::Format_ARGB32)
                                                  : source.convertToFormat(QImage::Format_RGB32);
    gdi::Image32 out(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::copy(src, src + image.width(), out.row(y));
    }
    return out;
}

QImage decodePackedDib(std::span<const std::uint8_t> packed) {
    const ByteView view(packed);
    const std::size_t headerSize = dibHeaderAndColoursSize(packed);
    // In a packed DIB the bits follow the table directly, so a header reaching past the end leaves
    // no place for them.
    if (headerSize == 0 || headerSize > view.size()) {
        return {};
    }
    return decode(view.sub(0, headerSize), view.from(headerSize));
}

QImage decodeBmpFile(std::span<const std::uint8_t> file) {
    const ByteView view(file);
    if (!view.contains(0, kFileHeaderSize) || view.u8(0) != 'B' || view.u8(1) != 'M') {
        return {};
    }
    const ByteView info = view.from(kFileHeaderSize);
    const std::size_t headerSize = dibHeaderAndColoursSize(info.span());
    if (headerSize == 0) {
        return {};
    }
    // The file header says where the bits start; writers that leave it 0 put them right after
    // the colour table.
    std::size_t bitsOffset = view.u32(10);
    // An offset that points into the header or past the file is replaced in the same way; a gap
    // between table and bits is respected.
    if (bitsOffset < kFileHeaderSize + headerSize || bitsOffset > view.size()) {
        bitsOffset = kFileHeaderSize + headerSize;
    }
    // Limited to the bytes present, because sub gives an empty view when the count does not fit,
    // and the header itself would be lost with it.
    return decode(info.sub(0, std::min(headerSize, info.size())), view.from(bitsOffset));
}

} // namespace platform
