// The Windows-metafile player: placeable and plain pictures, asserted on pixels.
#include "platform/pictures/Metafile.h"
#include "tests/platform/pictures/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace pictures_test;

constexpr unsigned kCreateBrush = 0x02FC, kCreatePen = 0x02FA, kSelect = 0x012D, kDelete = 0x01F0,
                   kRectangle = 0x041B, kEllipse = 0x0418, kPolygon = 0x0324,
                   kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C, kSaveDc = 0x001E,
                   kRestoreDc = 0x0127, kIntersectClip = 0x0416, kCreateFont = 0x02FB,
                   kTextOut = 0x0521, kSetTextColor = 0x0209, kSetBkMode = 0x0102,
                   kStretchDib = 0x0F43, kCreatePalette = 0x00F7;

/// Brush and pen in object slots 0 and 1: red inside, no outline.
void redFill(WmfBuilder& w) {
    // Brush parameters are style, the low and high words of the colour, and hatch. Red sits in the
    // low byte of a 0x00BBGGRR colour, hence 0x00FF in the low word; blue would go in the high
    // word. The slot numbers hold only if no object was created before this call.
    w.record(kCreateBrush, {0, 0x00FF, 0, 0}).record(kSelect, {0});
    // Pen style 5 is the null pen, so shapes get no outline and edge pixels keep the fill colour
    // or the background.
    w.record(kCreatePen, {5, 0, 0, 0, 0}).record(kSelect, {1});
}

Bytes placeable(const std::function<void(WmfBuilder&)>& records) {
    // 1000 × 1000 units at 1000 per inch: 96 × 96 pixels.
    WmfBuilder w(1000, 1000, 1000);
    // The tests draw this window onto 100 × 100 pixels, so ten units make one pixel and expected
    // points can be read directly from the coordinates.
    w.record(kSetWindowOrg, {0, 0}).record(kSetWindowExt, {1000, 1000});
    records(w);
    return w.finish();
}

// A picture, given by its records, with the colours expected at single points of the 100 × 100
// surface.
struct PixelCase {
    const char* name;
    std::function<void(WmfBuilder&)> records;
    std::vector<std::pair<platform::gdi::Point, platform::gdi::Color>> expect;
};

TEST(Wmf, PlaysEachRecordFamilyIntoTheDestination) {
    const std::vector<PixelCase> cases{
        {"rectangle (parameters bottom, right, top, left)",
         [](WmfBuilder& w) {
             redFill(w);
             // Covers units 0 to 500, that is pixels 0 to 50: (20, 20) is inside and (70, 70)
             // outside.
             w.record(kRectangle, {500, 500, 0, 0});
         },
         {{{20, 20}, kRed}, {{70, 70}, kWhite}}},
        {"ellipse",
         [](WmfBuilder& w) {
             redFill(w);
             w.record(kEllipse, {1000, 1000, 0, 0});
         },
         {{{50, 50}, kRed}, {{3, 3}, kWhite}}},
        {"polygon",
         [](WmfBuilder& w) {
             redFill(w);
             // After the count, the points are x, y pairs: (0, 0), (1000, 0) and (0, 1000). This
             // triangle fills the upper left half, so (10, 10) is inside and (90, 90) is not.
             w.record(kPolygon, {3, 0, 0, 1000, 0, 0, 1000});
         },
         {{{10, 10}, kRed}, {{90, 90}, kWhite}}},
        {"window origin moves the picture",
         [](WmfBuilder& w) {
             redFill(w);
             // The origin is stored y first, so this sets x to 500. The rectangle from x 500 to
             // 1000 then lands on pixels 0 to 50; without the shift it would cover (70, 20)
             // instead.
             w.record(kSetWindowOrg, {0, 500});
             w.record(kRectangle, {500, 1000, 0, 500});
         },
         {{{20, 20}, kRed}, {{70, 20}, kWhite}}},
        {"created objects fill the lowest free slot",
         [](WmfBuilder& w) {
             redFill(w);                                // slots 0 and 1
             w.record(kDelete, {0});                    // frees slot 0
             w.record(kCreatePalette, {0x300, 0});      // takes slot 0
             w.record(kCreateBrush, {0, 0, 0x00FF, 0}); // blue brush in slot 2
             w.record(kSelect, {2}).record(kRectangle, {500, 500, 0, 0});
         },
         {{{20, 20}, kBlue}}},
        {"intersect clip, then save and restore",
         [](WmfBuilder& w) {
             redFill(w);
             w.record(kSaveDc, {});
             // The clip leaves pixels 0 to 50, so the full-size red rectangle must not reach (60,
             // 30).
             w.record(kIntersectClip, {500, 500, 0, 0});
             w.record(kRectangle, {1000, 1000, 0, 0});
             // -1 restores the most recently saved state. If the clip survived, the blue square at
             // pixels 75 to 100 would not appear at (90, 90).
             w.record(kRestoreDc, {-1});
             w.record(kCreateBrush, {0, 0, 0x00FF, 0}).record(kSelect, {2});
             w.record(kRectangle, {1000, 1000, 750, 750});
         },
         {{{20, 20}, kRed}, {{60, 30}, kWhite}, {{90, 90}, kBlue}}},
        {"stretched DIB",
         [](WmfBuilder& w) {
             // Pixels are stored blue, green, red: the top row is red then green, the bottom row
             // blue then white. Each of them becomes a 50 × 50 block.
             const DibSpec dib{
                 2, 2, 24, 0, {}, {}, {{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255}}};
             ByteWriter p;
             // After the raster operation and the colour usage come source height, width, y and x,
             // then the destination in the same order, and finally the packed DIB.
             p.u32(0x00CC0020).u16(0).i16(2).i16(2).i16(0).i16(0);
             p.i16(1000).i16(1000).i16(0).i16(0).raw(packedDib(dib));
             w.recordBytes(kStretchDib, p.bytes);
         },
         {{{25, 25}, kRed}, {{75, 25}, kGreen}, {{25, 75}, kBlue}, {{75, 75}, kWhite}}},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto surface = render(2, placeable(c.records), 100, 100);
        for (const auto& [point, color] : c.expect) {
            EXPECT_EQ(surface->getPixel(point), color) << point.x << "," << point.y;
        }
    }
}

TEST(Wmf, TextUsesTheCreatedFontAndColour) {
    const auto surface = render(
        2, placeable([](WmfBuilder& w) {
            ByteWriter f;
            // A negative height sets the character height without internal leading: 300 units, or
            // 30 pixels here. Width, escapement and orientation follow, then weight 700 for bold,
            // eight single-byte attributes and the zero-terminated face name.
            f.i16(-300).i16(0).i16(0).i16(0).i16(700).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(
                0);
            for (char c : std::string("Liberation Sans")) {
                f.u8(static_cast<unsigned char>(c));
            }
            f.u8(0);
            w.recordBytes(kCreateFont, f.bytes).record(kSelect, {0});
            // 0xFF in the high word makes the text blue. Background mode 1 is transparent, so no
            // box is painted behind the glyphs.
            w.record(kSetTextColor, {0, 0xFF}).record(kSetBkMode, {1});
            ByteWriter t;
            // The order is length, characters, y, x; 100 units place the text at pixel (10, 10).
            t.i16(4).u8('H').u8('H').u8('H').u8('H').i16(100).i16(100);
            w.recordBytes(kTextOut, t.bytes);
        }),
        100, 100);
    // The exact glyph shapes depend on the font rasterizer, so only a minimum of blue is required
    // near the text, and none at all below it.
    EXPECT_GT(countPixels(*surface, {10, 10, 90, 50}, kBlue), 50);
    EXPECT_EQ(countPixels(*surface, {0, 60, 100, 100}, kBlue), 0);
}

TEST(Wmf, NaturalSizeOfPlaceableAndPlainPictures) {
    platform::TMetafile placeableFile;
    // 2000 × 1000 units at 1000 per inch are 2 × 1 inches, or 192 × 96 pixels at 96 dpi.
    placeableFile.loadFromBytes(WmfBuilder(2000, 1000, 1000).finish());
    EXPECT_EQ(placeableFile.format(), platform::TMetafile::Format::Windows);
    EXPECT_EQ(placeableFile.width(), 192);
    EXPECT_EQ(placeableFile.height(), 96);

    WmfBuilder plain(0, 0, 0, false);
    // Without a placeable header the natural size comes from the window extent, stored height
    // first: 80 wide and 40 high, one pixel per unit.
    plain.record(kSetWindowOrg, {0, 0}).record(kSetWindowExt, {40, 80});
    redFill(plain);
    plain.record(kRectangle, {40, 80, 0, 0});
    const Bytes bytes = plain.finish();
    platform::TMetafile plainFile;
    plainFile.loadFromBytes(bytes);
    EXPECT_EQ(plainFile.width(), 80);
    EXPECT_EQ(plainFile.height(), 40);
    const auto surface = render(2, bytes, 80, 40);
    EXPECT_EQ(surface->getPixel({40, 20}), kRed);
}

// Each case first draws a sound red quarter, then meets a damaged record. The red at (20, 20)
// shows that what was played before the damage is kept; the white at (75, 75) shows that the
// damaged record painted nothing there.
TEST(Wmf, DamagedRecordsEndCleanly) {
    auto base = [](const std::function<void(WmfBuilder&)>& tail) {
        return placeable([&tail](WmfBuilder& w) {
            redFill(w);
            w.record(kRectangle, {500, 500, 0, 0});
            tail(w);
        });
    };
    Bytes zeroSize = base([](WmfBuilder& w) { w.record(kRectangle, {1000, 1000, 0, 0}); });
    // The last drawing record starts 14 + 6 bytes before the end (its size word first).
    const std::size_t at = zeroSize.size() - 6 - 14;
    // Clearing all four size bytes gives a record that never advances, so a player that just added
    // the size would loop forever.
    zeroSize[at] = zeroSize[at + 1] = zeroSize[at + 2] = zeroSize[at + 3] = 0;
    Bytes cut = base([](WmfBuilder& w) { w.record(kRectangle, {1000, 1000, 0, 0}); });
    // Nine bytes remove the 6-byte end record and the last 3 of the rectangle's 14 bytes.
    cut.resize(cut.size() - 9);
    const std::vector<std::pair<const char*, Bytes>> cases{
        {"record of size zero", zeroSize},
        {"file cut inside a record", cut},
        {"polygon count beyond its record", base([](WmfBuilder& w) {
             // Announces 30000 points, but the two remaining words hold just one.
             w.record(kPolygon, {30000, 0, 0});
         })},
        {"poly-polygon counts beyond the record", base([](WmfBuilder& w) {
             // Two polygons of 30000 points each are announced, with a single point behind the
             // counts.
             w.record(0x0538, {2, 30000, 30000, 0, 0});
         })},
        {"text longer than its record", base([](WmfBuilder& w) {
             // A length of 500 with only two bytes of text after it, and no position.
             w.record(kTextOut, {500, 0});
         })},
        {"DIB header cut", base([](WmfBuilder& w) {
             // The fixed parameters are complete; of the DIB only one word follows, the low half
             // of a header size of 40.
             w.record(kStretchDib, {0x20, 0xCC, 0, 2, 2, 0, 0, 9, 9, 0, 0, 40});
         })},
        {"select of an empty slot", base([](WmfBuilder& w) { w.record(kSelect, {900}); })},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const auto surface = render(2, bytes, 100, 100);
        EXPECT_EQ(surface->getPixel({20, 20}), kRed);
        EXPECT_EQ(surface->getPixel({75, 75}), kWhite);
    }
}

} // namespace
