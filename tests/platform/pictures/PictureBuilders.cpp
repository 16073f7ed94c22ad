/*
 * Serializes DIBs, BMP files and EMF and WMF record streams into little-endian byte vectors. The
 * DIB functions build on each other: info and bits are made separately, then joined for packed
 * DIBs, BMP files and the EMF bitmap record. Both metafile builders write a header with
 * placeholder totals in the constructor, append records through recordBytes, which keeps the
 * running count or maximum, and fill the totals in finish. So finish has to be the last call on a
 * builder, and it also appends the end record.
 */
#include "tests/platform/pictures/PictureBuilders.h"

namespace pictures_test {

// The core form is a 12-byte header with 16-bit dimensions and 3-byte colours; the other form has
// 40 bytes, optional masks and 4-byte colours. Colours are given as 0x00RRGGBB but stored blue
// first, so 0xFF0000 becomes 00 00 FF.
Bytes dibInfo(const DibSpec& dib) {
    ByteWriter w;
    if (dib.coreHeader) {
        w.u32(12).u16(static_cast<unsigned>(dib.width)).u16(static_cast<unsigned>(dib.height));
        w.u16(1).u16(static_cast<unsigned>(dib.bitCount));
        for (std::uint32_t c : dib.colours) {
            w.u8(c & 0xFF).u8((c >> 8) & 0xFF).u8((c >> 16) & 0xFF);
        }
        return w.bytes;
    }
    // A negative height is how a DIB says that its first stored row is the top one; dibBits orders
    // the rows by the same flag.
    w.u32(40).i32(dib.width).i32(dib.topDown ? -dib.height : dib.height);
    w.u16(1).u16(static_cast<unsigned>(dib.bitCount)).u32(dib.compression);
    w.u32(static_cast<std::uint32_t>(dibBits(dib).size())).u32(0).u32(0);
    w.u32(static_cast<std::uint32_t>(dib.colours.size())).u32(0);
    for (std::uint32_t m : dib.masks) {
        w.u32(m);
    }
    for (std::uint32_t c : dib.colours) {
        w.u8(c & 0xFF).u8((c >> 8) & 0xFF).u8((c >> 16) & 0xFF).u8(0);
    }
    return w.bytes;
}

// Raw bits go out untouched, without padding or reordering. Otherwise each row is padded to four
// bytes: two 24-bit pixels take 6 bytes and are stored as 8. Padding the whole writer is enough,
// since each row starts at a multiple of four.
Bytes dibBits(const DibSpec& dib) {
    if (!dib.rawBits.empty()) {
        return dib.rawBits;
    }
    ByteWriter w;
    for (std::size_t i = 0; i < dib.rows.size(); ++i) {
        const Bytes& row = dib.rows[dib.topDown ? i : dib.rows.size() - 1 - i];
        w.raw(row).pad4();
    }
    return w.bytes;
}

Bytes packedDib(const DibSpec& dib) {
    ByteWriter w;
    w.raw(dibInfo(dib)).raw(dibBits(dib));
    return w.bytes;
}

Bytes bmpFile(const DibSpec& dib) {
    const Bytes info = dibInfo(dib);
    const Bytes bits = dibBits(dib);
    ByteWriter w;
    // The file header has 14 bytes, and its last field is the offset of the bits. A 24-bit picture
    // with a 40-byte info header and no table or masks has them at 14 + 40 = 54.
    w.u8('B').u8('M').u32(static_cast<std::uint32_t>(14 + info.size() + bits.size()));
    w.u32(0).u32(static_cast<std::uint32_t>(14 + info.size()));
    w.raw(info).raw(bits);
    return w.bytes;
}

EmfBuilder::EmfBuilder(int boundsRight, int boundsBottom) {
    // A 96-dpi reference device (960 pixels on 254 mm), the frame the bounds in 0.01 mm.
    auto hundredths = [](int pixels) {
        // An inch is 2540 hundredths of a millimetre, so 96 pixels give 2540; adding 0.5 rounds to
        // nearest for the non-negative bounds used here.
        return static_cast<std::int32_t>(pixels * 2540.0 / 96 + 0.5);
    };
    w_.u32(1).u32(88);
    w_.i32(0).i32(0).i32(boundsRight).i32(boundsBottom);
    w_.i32(0).i32(0).i32(hundredths(boundsRight)).i32(hundredths(boundsBottom));
    // The two zeros after the version are the file size at byte 48 and the record count at byte
    // 52, which finish fills in.
    w_.u32(0x464D4520).u32(0x10000).u32(0).u32(0);
    w_.u16(32).u16(0).u32(0).u32(0).u32(0);
    w_.i32(960).i32(960).i32(254).i32(254);
}

EmfBuilder& EmfBuilder::frame(int left, int top, int right, int bottom) {
    // The frame follows type, size and the four bounds values, hence byte 8 + 16 = 24. The bounds
    // keep their constructor values.
    w_.patch32(24, static_cast<std::uint32_t>(left));
    w_.patch32(28, static_cast<std::uint32_t>(top));
    w_.patch32(32, static_cast<std::uint32_t>(right));
    w_.patch32(36, static_cast<std::uint32_t>(bottom));
    return *this;
}

EmfBuilder& EmfBuilder::record(std::uint32_t type, std::initializer_list<std::int32_t> params) {
    ByteWriter p;
    for (std::int32_t v : params) {
        p.i32(v);
    }
    return recordBytes(type, p.bytes);
}

// The stored size covers the padding and the 8 bytes of type and size: a 10-byte payload is padded
// to 12 and gives a record of 20. The records made by the other methods pass through here too,
// which keeps records_ right.
EmfBuilder& EmfBuilder::recordBytes(std::uint32_t type, const Bytes& payload) {
    ByteWriter p;
    p.raw(payload).pad4();
    w_.u32(type).u32(static_cast<std::uint32_t>(8 + p.bytes.size())).raw(p.bytes);
    ++records_;
    return *this;
}

EmfBuilder& EmfBuilder::createPen(int index, int style, int width, std::uint32_t colour) {
    // The pen width is stored as a point, of which only x counts; the 0 after it is y.
    return record(38, {index, style, width, 0, static_cast<std::int32_t>(colour)});
}

EmfBuilder& EmfBuilder::createBrush(int index, int style, std::uint32_t colour, int hatch) {
    return record(39, {index, style, static_cast<std::int32_t>(colour), hatch});
}

EmfBuilder& EmfBuilder::poly16(std::uint32_t type,
                               std::initializer_list<std::pair<int, int>> points) {
    ByteWriter p;
    // The first four values are the record's bounding rectangle, left at zero, followed by the
    // point count.
    p.i32(0).i32(0).i32(0).i32(0).u32(static_cast<std::uint32_t>(points.size()));
    for (auto [x, y] : points) {
        p.i16(x).i16(y);
    }
    return recordBytes(type, p.bytes);
}

EmfBuilder& EmfBuilder::poly32(std::uint32_t type,
                               std::initializer_list<std::pair<int, int>> points) {
    ByteWriter p;
    p.i32(0).i32(0).i32(0).i32(0).u32(static_cast<std::uint32_t>(points.size()));
    for (auto [x, y] : points) {
        p.i32(x).i32(y);
    }
    return recordBytes(type, p.bytes);
}

EmfBuilder& EmfBuilder::font(int index, int height, const std::u16string& face, int weight,
                             int escapement) {
    ByteWriter p;
    p.i32(index).i32(height).i32(0).i32(escapement).i32(escapement).i32(weight);
    p.u8(0).u8(0).u8(0).u8(1).u8(0).u8(0).u8(0).u8(0);
    for (std::size_t i = 0; i < 32; ++i) {
        // The face field always takes 32 UTF-16 units. Shorter names are filled with zeros; a name
        // of 32 units or more is cut and has no terminator.
        p.u16(i < face.size() ? face[i] : 0);
    }
    return recordBytes(82, p.bytes);
}

namespace {

// Offsets in the record count from its type field, 8 bytes before this payload. The fixed part is
// 8 + 68 = 76 bytes, so the characters start there. The advances follow at the next multiple of
// four: three UTF-16 characters take 6 bytes, rounded to 8, which puts dx at 84. Without advances
// the offset is 0.
Bytes textRecord(int x, int y, std::uint32_t count, const Bytes& chars,
                 const std::vector<std::int32_t>& dx) {
    ByteWriter p;
    p.i32(0).i32(0).i32(-1).i32(-1); // bounds
    p.u32(1).f32(0).f32(0);          // compatible graphics mode, no scaling
    p.i32(x).i32(y).u32(count).u32(76).u32(0);
    p.i32(0).i32(0).i32(-1).i32(-1);
    const std::size_t dxAt = 76 + ((chars.size() + 3) & ~std::size_t{3});
    p.u32(dx.empty() ? 0 : static_cast<std::uint32_t>(dxAt));
    p.raw(chars).pad4();
    for (std::int32_t d : dx) {
        p.i32(d);
    }
    return p.bytes;
}

} // namespace

EmfBuilder& EmfBuilder::textW(int x, int y, const std::u16string& text,
                              const std::vector<std::int32_t>& dx) {
    ByteWriter chars;
    for (char16_t c : text) {
        chars.u16(c);
    }
    // The count is in characters, not bytes; each UTF-16 unit takes two bytes in chars.
    return recordBytes(84,
                       textRecord(x, y, static_cast<std::uint32_t>(text.size()), chars.bytes, dx));
}

EmfBuilder& EmfBuilder::textA(int x, int y, const std::string& text) {
    const Bytes chars(text.begin(), text.end());
    return recordBytes(83, textRecord(x, y, static_cast<std::uint32_t>(text.size()), chars, {}));
}

EmfBuilder& EmfBuilder::stretchDibits(int x, int y, int w, int h, const DibSpec& dib,
                                      std::uint32_t rop) {
    const Bytes info = dibInfo(dib);
    const Bytes bits = dibBits(dib);
    ByteWriter p;
    // The fixed fields end 80 bytes into the record, 8 of them for type and size; the info header
    // starts there and the bits directly after it. The source rectangle is the whole DIB, while w
    // and h give the destination size.
    p.i32(0).i32(0).i32(0).i32(0);
    p.i32(x).i32(y).i32(0).i32(0).i32(dib.width).i32(dib.height);
    p.u32(80).u32(static_cast<std::uint32_t>(info.size()));
    p.u32(static_cast<std::uint32_t>(80 + info.size()))
        .u32(static_cast<std::uint32_t>(bits.size()));
    p.u32(0).u32(rop).i32(w).i32(h);
    p.raw(info).raw(bits);
    return recordBytes(81, p.bytes);
}

Bytes EmfBuilder::finish() {
    // The end record goes through record so that it is counted before the totals are patched. Its
    // last value, 20, repeats its own size: 8 bytes plus three 32-bit parameters.
    record(14, {0, 16, 20});
    w_.patch32(48, static_cast<std::uint32_t>(w_.bytes.size()));
    w_.patch32(52, records_);
    return w_.bytes;
}

WmfBuilder::WmfBuilder(int right, int bottom, int unitsPerInch, bool placeable) {
    if (placeable) {
        w_.u32(0x9AC6CDD7).u16(0).i16(0).i16(0).i16(right).i16(bottom);
        w_.u16(static_cast<unsigned>(unitsPerInch)).u32(0);
        unsigned sum = 0;
        // The placeable header's checksum is the XOR of its first ten 16-bit words, so it can only
        // be computed once those 20 bytes are written.
        for (std::size_t i = 0; i < 20; i += 2) {
            sum ^= static_cast<unsigned>(w_.bytes[i] | (w_.bytes[i + 1] << 8));
        }
        w_.u16(sum);
    }
    // The standard header starts at byte 22 after a placeable header and at 0 without one; finish
    // needs this position for patching.
    headerAt_ = w_.bytes.size();
    w_.u16(1).u16(9).u16(0x300).u32(0).u16(16).u32(0).u16(0);
}

WmfBuilder& WmfBuilder::record(unsigned function, std::initializer_list<int> params) {
    ByteWriter p;
    for (int v : params) {
        p.i16(v);
    }
    return recordBytes(function, p.bytes);
}

WmfBuilder& WmfBuilder::recordBytes(unsigned function, const Bytes& params) {
    Bytes even = params;
    if (even.size() % 2 != 0) {
        even.push_back(0);
    }
    // WMF sizes count 16-bit words, including three for the size and function fields: a rectangle
    // with four parameters has 3 + 4 = 7. An odd parameter byte count is therefore padded first.
    const std::uint32_t words = static_cast<std::uint32_t>(3 + even.size() / 2);
    maxRecord_ = std::max(maxRecord_, words);
    w_.u32(words).u16(function).raw(even);
    return *this;
}

Bytes WmfBuilder::finish() {
    w_.u32(3).u16(0);
    // The size counts from the standard header, so the 22 placeable bytes are left out, but the
    // end record just written is included.
    const std::size_t words = (w_.bytes.size() - headerAt_) / 2;
    // size (u32 at +6) and largest record (u32 at +12) are not 4-aligned: patch bytewise.
    auto put = [this](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            w_.bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    };
    put(headerAt_ + 6, static_cast<std::uint32_t>(words));
    put(headerAt_ + 12, maxRecord_);
    return w_.bytes;
}

} // namespace pictures_test
