// The compressed image data of a PNG file: its filtered rows as one zlib stream, cut into the
// pieces that become its IDAT chunks.
//
// A report page is mostly rows that repeat the row above them: the margins, the space between
// lines, a blank page entirely. zlib finds such a row again by comparing it byte for byte, which
// made the compression of a near-blank page cost more than drawing it. Here a run of repeated
// rows is written directly as deflate codes that copy a zero byte along the row (an "up" filtered
// row that repeats the one above is all zeros), a few codes a row, while every other row goes
// through zlib as before. The decoded rows are the same either way.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

class ImageDataStream {
public:
    /// Bits of deflate's stream: `count` bits of `value`, least significant first.
    struct Bits {
        std::uint32_t value;
        int count;
    };
    /// Takes each finished piece of the stream; false stops the stream.
    using PieceSink = std::function<bool(const std::uint8_t*, std::size_t)>;

    /// A stream of rows of `rowBytes` bytes each (filter byte not counted), compressed by zlib at
    /// `level`, handed on in pieces of about `pieceSize` bytes.
    ImageDataStream(int level, std::size_t rowBytes, std::size_t pieceSize, PieceSink sink);
    ~ImageDataStream();
    ImageDataStream(const ImageDataStream&) = delete;
    ImageDataStream& operator=(const ImageDataStream&) = delete;

    /// Adds one row: its filter type byte, then `rowBytes` bytes filtered by it.
    bool addRow(const std::uint8_t* filteredRow);
    /// Adds `count` rows that each repeat the row above them exactly.
    bool addRepeatedRows(int count);
    /// Ends the stream and hands on the last piece; false when anything failed.
    bool finish();

    /// Whether the stream or its sink has failed.
    bool failed() const { return failed_; }

private:
    bool deflateInput(const std::uint8_t* data, std::size_t size, int flush);
    void writeRunOfZeroRows(int count);
    bool handOnFullPieces(bool all);

    z_stream zlib_{};
    bool zlibReady_ = false;
    std::size_t rowBytes_;
    std::size_t pieceSize_;
    PieceSink sink_;
    /// zlib's output, before it joins the piece being gathered.
    std::vector<std::uint8_t> output_;
    std::vector<std::uint8_t> pending_;
    /// A repeated row as it is filtered: "up", then zeros.
    std::vector<std::uint8_t> zeroRow_;
    std::vector<Bits> zeroRowCodes_;
    std::uint32_t zeroRowAdler_;
    std::uint32_t adler_;
    bool failed_ = false;
};

} // namespace platform
