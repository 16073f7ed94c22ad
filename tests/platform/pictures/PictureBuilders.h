// Byte builders for the pictures the tests feed the players: BMP/DIB images, EMF and WMF
// record streams. They write exactly what a test says, so a test can also forge a bad picture.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace pictures_test {

using Bytes = std::vector<std::uint8_t>;

class ByteWriter {
public:
    ByteWriter& u8(unsigned v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    ByteWriter& u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    ByteWriter& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    ByteWriter& i16(int v) { return u16(static_cast<std::uint16_t>(v)); }
    ByteWriter& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    ByteWriter& f32(float v) {
        std::uint32_t bits;
        static_assert(sizeof bits == sizeof v);
        __builtin_memcpy(&bits, &v, sizeof v);
        return u32(bits);
    }
    ByteWriter& raw(const Bytes& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    ByteWriter& pad4() {
        while (bytes.size() % 4 != 0) {
            u8(0);
        }
        return *this;
    }
    void patch32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    }

    Bytes bytes;
};

/// A DIB: info header (40 bytes), colour table, bits, as `rows` of packed pixel bytes given
/// top row first; the builder stores them bottom-up unless `topDown`.
struct DibSpec {
    DibSpec(int w, int h, int bits, std::uint32_t coding, std::vector<std::uint32_t> table,
            std::vector<std::uint32_t> bitMasks, std::vector<Bytes> pixelRows)
        : width(w)
        , height(h)
        , bitCount(bits)
        , compression(coding)
        , colours(std::move(table))
        , masks(std::move(bitMasks))
        , rows(std::move(pixelRows)) {}

    int width = 0;
    int height = 0;
    int bitCount = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> colours; // 0x00RRGGBB
    std::vector<std::uint32_t> masks;   // bit-field masks written after the header
    std::vector<Bytes> rows;            // unpadded row bytes, top row first
    Bytes rawBits;                      // used instead of rows when not empty (RLE)
    bool topDown = false;
    bool coreHeader = false;
};

Bytes dibInfo(const DibSpec& dib);
Bytes dibBits(const DibSpec& dib);
Bytes packedDib(const DibSpec& dib);
Bytes bmpFile(const DibSpec& dib);

/// Enhanced-metafile records after a header. All coordinates are logical units; `frame` in
/// 0.01 mm. The reference device has 96 dpi, so the natural size is the bounds.
class EmfBuilder {
public:
    EmfBuilder(int boundsRight, int boundsBottom);
    /// Sets the frame explicitly (0.01 mm); by default it is the bounds at 96 dpi.
    EmfBuilder& frame(int left, int top, int right, int bottom);

    EmfBuilder& record(std::uint32_t type, std::initializer_list<std::int32_t> params);
    EmfBuilder& recordBytes(std::uint32_t type, const Bytes& payload);

    EmfBuilder& createPen(int index, int style, int width, std::uint32_t colour);
    EmfBuilder& createBrush(int index, int style, std::uint32_t colour, int hatch = 0);
    EmfBuilder& select(std::uint32_t index) {
        return record(37, {static_cast<std::int32_t>(index)});
    }
    EmfBuilder& rectangle(int l, int t, int r, int b) { return record(43, {l, t, r, b}); }
    EmfBuilder& ellipse(int l, int t, int r, int b) { return record(42, {l, t, r, b}); }
    EmfBuilder& moveTo(int x, int y) { return record(27, {x, y}); }
    EmfBuilder& lineTo(int x, int y) { return record(54, {x, y}); }
    /// Records of the 16-bit point family (polyline16, polygon16, ...).
    EmfBuilder& poly16(std::uint32_t type, std::initializer_list<std::pair<int, int>> points);
    EmfBuilder& poly32(std::uint32_t type, std::initializer_list<std::pair<int, int>> points);
    EmfBuilder& font(int index, int height, const std::u16string& face, int weight = 400,
                     int escapement = 0);
    EmfBuilder& textW(int x, int y, const std::u16string& text,
                      const std::vector<std::int32_t>& dx = {});
    EmfBuilder& textA(int x, int y, const std::string& text);
    EmfBuilder& stretchDibits(int x, int y, int w, int h, const DibSpec& dib,
                              std::uint32_t rop = 0x00CC0020);

    Bytes finish();

private:
    ByteWriter w_;
    std::uint32_t records_ = 1;
};

/// A placeable (or plain) Windows metafile.
class WmfBuilder {
public:
    WmfBuilder(int right, int bottom, int unitsPerInch, bool placeable = true);
    WmfBuilder& record(unsigned function, std::initializer_list<int> params);
    WmfBuilder& recordBytes(unsigned function, const Bytes& params);
    Bytes finish();

private:
    ByteWriter w_;
    std::size_t headerAt_ = 0;
    std::uint32_t maxRecord_ = 0;
};

} // namespace pictures_test
