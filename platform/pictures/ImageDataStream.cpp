#include "platform/pictures/ImageDataStream.h"

#include <algorithm>
#include <array>
#include <utility>

namespace platform {

namespace {

constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;
constexpr std::size_t kOutputStep = 64 * 1024;
constexpr std::size_t kWindowSize = std::size_t{1} << kWindowBits;
constexpr std::uint8_t kUpFilter = 2;
/// Below this many bytes a run is cheaper for zlib than the flush that a block of our own needs.
constexpr std::size_t kShortestRunOfOurOwn = 16 * 1024;

/// Deflate's longest and shortest copy.
constexpr int kLongestMatch = 258;
constexpr int kShortestMatch = 3;

/// Writes bits in deflate's order, each value least significant bit first (a Huffman code comes
/// reversed, see huffmanCode).
class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out)
        : out_(out) {}

    void put(std::uint32_t value, int count) {
        bits_ |= value << used_;
        used_ += count;
        while (used_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(bits_));
            bits_ >>= 8;
            used_ -= 8;
        }
    }
    void put(const ImageDataStream::Bits& bits) { put(bits.value, bits.count); }
    /// Pads to a byte with an empty stored block, which is how zlib itself ends a flush, so that
    /// zlib's own bytes can follow.
    void endOnByteBoundary() {
        put(0, 3); // not final, stored
        if (used_ > 0) {
            put(0, 8 - used_);
        }
        out_.insert(out_.end(), {0x00, 0x00, 0xFF, 0xFF});
    }

private:
    std::vector<std::uint8_t>& out_;
    std::uint32_t bits_ = 0;
    int used_ = 0;
};

using Bits = ImageDataStream::Bits;

/// A Huffman code as the stream holds it: most significant bit first.
Bits huffmanCode(std::uint32_t code, int length) {
    std::uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) {
        reversed = (reversed << 1) | ((code >> i) & 1u);
    }
    return {reversed, length};
}

// The fixed Huffman codes of a deflate block of type 1.
Bits literalCode(std::uint8_t literal) {
    return literal < 144 ? huffmanCode(0x30u + literal, 8)
                         : huffmanCode(0x190u + (literal - 144u), 9);
}

Bits symbolAbove255Code(int symbol) {
    return symbol < 280 ? huffmanCode(static_cast<std::uint32_t>(symbol - 256), 7)
                        : huffmanCode(0xC0u + static_cast<std::uint32_t>(symbol - 280), 8);
}

struct LengthCode {
    int symbol;
    int base;
    int extraBits;
};

constexpr std::array<LengthCode, 29> kLengthCodes{{
    {257, 3, 0},   {258, 4, 0},   {259, 5, 0},   {260, 6, 0},   {261, 7, 0},   {262, 8, 0},
    {263, 9, 0},   {264, 10, 0},  {265, 11, 1},  {266, 13, 1},  {267, 15, 1},  {268, 17, 1},
    {269, 19, 2},  {270, 23, 2},  {271, 27, 2},  {272, 31, 2},  {273, 35, 3},  {274, 43, 3},
    {275, 51, 3},  {276, 59, 3},  {277, 67, 4},  {278, 83, 4},  {279, 99, 4},  {280, 115, 4},
    {281, 131, 5}, {282, 163, 5}, {283, 195, 5}, {284, 227, 5}, {285, 258, 0},
}};

/// A copy of `length` bytes from one byte back, the byte before repeated: the length's code and
/// extra bits, then distance code 0, in one piece.
Bits copyOfPreviousByteCode(int length) {
    auto code = std::upper_bound(kLengthCodes.begin(), kLengthCodes.end(), length,
                                 [](int l, const LengthCode& c) { return l < c.base; });
    --code;
    const Bits symbol = symbolAbove255Code(code->symbol);
    const auto extra = static_cast<std::uint32_t>(length - code->base);
    const Bits distance = huffmanCode(0, 5);
    return {symbol.value | extra << symbol.count |
                distance.value << (symbol.count + code->extraBits),
            symbol.count + code->extraBits + distance.count};
}

/// The codes of one repeated row of `rowBytes` bytes after its filter byte: "up", one zero, and
/// copies of it to the row's end.
std::vector<Bits> zeroRowCodes(std::size_t rowBytes, std::uint8_t filter) {
    std::vector<Bits> codes{literalCode(filter), literalCode(0)};
    auto left = static_cast<long long>(rowBytes) - 1;
    while (left > 0) {
        if (left < kShortestMatch) {
            codes.push_back(literalCode(0));
            --left;
            continue;
        }
        auto length = static_cast<int>(std::min<long long>(left, kLongestMatch));
        if (left - length > 0 && left - length < kShortestMatch) {
            length = static_cast<int>(left) - kShortestMatch; // leave a copy's worth
        }
        codes.push_back(copyOfPreviousByteCode(length));
        left -= length;
    }
    return codes;
}

} // namespace

ImageDataStream::ImageDataStream(int level, std::size_t rowBytes, std::size_t pieceSize,
                                 PieceSink sink)
    : rowBytes_(rowBytes)
    , pieceSize_(pieceSize)
    , sink_(std::move(sink))
    , output_(kOutputStep)
    , zeroRow_(rowBytes + 1, 0)
    , zeroRowCodes_(zeroRowCodes(rowBytes, kUpFilter))
    , adler_(adler32(0L, nullptr, 0)) {
    zeroRow_[0] = kUpFilter;
    zeroRowAdler_ = static_cast<std::uint32_t>(
        adler32(adler32(0L, nullptr, 0), zeroRow_.data(), static_cast<uInt>(zeroRow_.size())));
    // A raw deflate stream inside a zlib wrapper of our own, since the runs are written between
    // zlib's blocks and the checksum must cover them too.
    zlibReady_ = deflateInit2(&zlib_, level, Z_DEFLATED, -kWindowBits, kMemoryLevel,
                              Z_DEFAULT_STRATEGY) == Z_OK;
    failed_ = !zlibReady_;
    pending_.reserve(pieceSize_ + output_.size());
    pending_.insert(pending_.end(), {0x78, 0x01}); // deflate, 32 KiB window
}

ImageDataStream::~ImageDataStream() {
    if (zlibReady_) {
        deflateEnd(&zlib_);
    }
}

bool ImageDataStream::deflateInput(const std::uint8_t* data, std::size_t size, int flush) {
    zlib_.next_in = const_cast<Bytef*>(data);
    zlib_.avail_in = static_cast<uInt>(size);
    do {
        zlib_.next_out = output_.data();
        zlib_.avail_out = static_cast<uInt>(output_.size());
        const int result = deflate(&zlib_, flush);
        pending_.insert(pending_.end(), output_.data(),
                        output_.data() + (output_.size() - zlib_.avail_out));
        if (result == Z_STREAM_ERROR) {
            failed_ = true;
            return false;
        }
        if (!handOnFullPieces(false)) {
            return false;
        }
    } while (zlib_.avail_out == 0 || zlib_.avail_in > 0);
    return true;
}

bool ImageDataStream::addRow(const std::uint8_t* filteredRow) {
    if (failed_) {
        return false;
    }
    adler_ =
        static_cast<std::uint32_t>(adler32(adler_, filteredRow, static_cast<uInt>(rowBytes_ + 1)));
    return deflateInput(filteredRow, rowBytes_ + 1, Z_NO_FLUSH);
}

void ImageDataStream::writeRunOfZeroRows(int count) {
    BitWriter bits(pending_);
    bits.put(0, 1); // not the final block
    bits.put(1, 2); // fixed Huffman codes
    for (int row = 0; row < count; ++row) {
        for (const Bits& code : zeroRowCodes_) {
            bits.put(code);
        }
        adler_ = static_cast<std::uint32_t>(
            adler32_combine(adler_, zeroRowAdler_, static_cast<z_off_t>(zeroRow_.size())));
    }
    bits.put(symbolAbove255Code(256)); // end of block
    bits.endOnByteBoundary();
}

bool ImageDataStream::addRepeatedRows(int count) {
    if (failed_ || count <= 0) {
        return !failed_;
    }
    if (static_cast<std::size_t>(count) * zeroRow_.size() < kShortestRunOfOurOwn) {
        for (int row = 0; row < count; ++row) {
            if (!addRow(zeroRow_.data())) {
                return false;
            }
        }
        return true;
    }
    // zlib ends its block on a byte and forgets what came before, so that nothing it writes later
    // refers back past the run; the run follows as a block of its own; and zlib is told the last
    // rows of the run, so that the next row may still refer to the row above it.
    if (!deflateInput(nullptr, 0, Z_FULL_FLUSH)) {
        return false;
    }
    writeRunOfZeroRows(count);
    const std::size_t rows =
        std::min({std::size_t{2}, static_cast<std::size_t>(count), kWindowSize / zeroRow_.size()});
    std::vector<std::uint8_t> lastRows;
    for (std::size_t i = 0; i < rows; ++i) {
        lastRows.insert(lastRows.end(), zeroRow_.begin(), zeroRow_.end());
    }
    if (!lastRows.empty() &&
        deflateSetDictionary(&zlib_, lastRows.data(), static_cast<uInt>(lastRows.size())) != Z_OK) {
        failed_ = true;
        return false;
    }
    return handOnFullPieces(false);
}

bool ImageDataStream::handOnFullPieces(bool all) {
    while (!pending_.empty() && (all || pending_.size() >= pieceSize_)) {
        const std::size_t size = all ? pending_.size() : pieceSize_;
        if (!sink_(pending_.data(), size)) {
            failed_ = true;
            return false;
        }
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(size));
    }
    return true;
}

bool ImageDataStream::finish() {
    if (failed_ || !deflateInput(nullptr, 0, Z_FINISH)) {
        return false;
    }
    for (int shift = 24; shift >= 0; shift -= 8) {
        pending_.push_back(static_cast<std::uint8_t>(adler_ >> shift));
    }
    return handOnFullPieces(true);
}

} // namespace platform
