// The enhanced-metafile player, one record family at a time, asserted on the pixels of a
// raster surface. Pictures are 100 × 100 logical units drawn 1:1 unless a case says otherwise.
#include "platform/pictures/Metafile.h"
#include "tests/platform/pictures/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace pictures_test;
using platform::gdi::Rect;

// Style numbers as they stand in the pen and brush records. A null style draws nothing, which lets
// a case isolate the outline or the fill.
constexpr int kPenSolid = 0, kPenNull = 5;
constexpr int kBrushSolid = 0, kBrushNull = 1, kBrushHatched = 2;
// Colours in records keep red in the low byte and blue in the third, so 0x0000FF is red and
// 0xFF0000 is blue.
constexpr std::uint32_t kRedRef = 0x0000FF, kBlueRef = 0xFF0000, kGreenRef = 0x00FF00;

// The callback runs at once, between the builder's construction and finish(), so lambdas passed
// here may capture locals by reference.
Bytes picture(const std::function<void(EmfBuilder&)>& records, int w = 100, int h = 100) {
    EmfBuilder emf(w, h);
    records(emf);
    return emf.finish();
}

/// A red brush and no pen: shapes then show exactly their inside.
void redFill(EmfBuilder& e) {
    // Takes object slots 1 and 2 and leaves both selected. A case that needs another brush after
    // this must create it in a different slot, as the later ones do with 3.
    e.createBrush(1, kBrushSolid, kRedRef).select(1);
    e.createPen(2, kPenNull, 0, 0).select(2);
}

// The points in expect are surface pixels. They equal logical units only while a case sets no
// transform or mapping of its own.
struct PixelCase {
    const char* name;
    std::function<void(EmfBuilder&)> records;
    std::vector<std::pair<platform::gdi::Point, platform::gdi::Color>> expect;
};

// Each case gets its own picture and its own surface, so selected objects, clips and transforms
// cannot leak from one to the next. Probes usually come in pairs, one where the record must paint
// and one where a wrong reading of it would.
TEST(Emf, PlaysEachRecordFamily) {
    const std::vector<PixelCase> cases{
        {"line with a red pen",
         [](EmfBuilder& e) {
             e.createPen(1, kPenSolid, 1, kRedRef).select(1).moveTo(10, 50).lineTo(90, 50);
         },
         {{{50, 50}, kRed}, {{50, 52}, kWhite}, {{95, 50}, kWhite}}},
        {"rectangle",
         [](EmfBuilder& e) {
             redFill(e);
             // Probes stay a pixel or two off the edges: 58 rather than 59 leaves open whether the
             // last row and column belong to the shape.
             e.rectangle(20, 20, 60, 60);
         },
         {{{21, 21}, kRed}, {{58, 58}, kRed}, {{19, 19}, kWhite}, {{61, 61}, kWhite}}},
        {"ellipse leaves its corners",
         [](EmfBuilder& e) {
             redFill(e);
             // The radius is 50, and (3, 3) lies about 66 from the centre, so it would be red only
             // if the bounding box were filled.
             e.ellipse(0, 0, 100, 100);
         },
         {{{50, 50}, kRed}, {{3, 3}, kWhite}, {{96, 96}, kWhite}}},
        {"polygon16",
         [](EmfBuilder& e) {
             redFill(e);
             // The slanted edge is x + y = 100: (10, 10) sums to 20 and is inside, (90, 90) sums
             // to 180 and is outside.
             e.poly16(86, {{0, 0}, {100, 0}, {0, 100}});
         },
         {{{10, 10}, kRed}, {{90, 90}, kWhite}}},
        {"polygon with 32-bit points",
         [](EmfBuilder& e) {
             redFill(e);
             e.poly32(3, {{0, 0}, {100, 0}, {100, 100}});
         },
         {{{90, 10}, kRed}, {{10, 90}, kWhite}}},
        {"polyline16 with a wide pen",
         [](EmfBuilder& e) {
             e.createPen(1, kPenSolid, 9, kBlueRef).select(1);
             // The pen reaches about 4 pixels to each side, so y = 13 is still on the line at y =
             // 10. The white probe at (50, 50) lies on the straight way back from (90, 90) to (10,
             // 10), so it also catches a polyline closed by mistake.
             e.poly16(87, {{10, 10}, {90, 10}, {90, 90}});
         },
         {{{50, 13}, kBlue}, {{88, 50}, kBlue}, {{50, 50}, kWhite}}},
        {"poly-polygon16 with a hole (alternate fill)",
         [](EmfBuilder& e) {
             redFill(e);
             ByteWriter p;
             // Four zero bounds, then 2 polygons, 8 points in total and 4 points for each polygon.
             // The points follow as 16-bit pairs.
             p.i32(0).i32(0).i32(0).i32(0).u32(2).u32(8).u32(4).u32(4);
             // Both squares run in the same direction. A winding fill would therefore paint the
             // centre too; only the alternate rule, which counts two crossings there, leaves the
             // hole white.
             for (auto [x, y] : {std::pair{0, 0},
                                 {100, 0},
                                 {100, 100},
                                 {0, 100},
                                 {25, 25},
                                 {75, 25},
                                 {75, 75},
                                 {25, 75}}) {
                 p.i16(x).i16(y);
             }
             e.recordBytes(91, p.bytes);
         },
         {{{10, 10}, kRed}, {{50, 50}, kWhite}}},
        {"world transform doubles the rectangle",
         [](EmfBuilder& e) {
             redFill(e);
             ByteWriter x;
             // The six floats are the 2 × 2 matrix followed by the x and y offsets. Edges at 10
             // and 40 land on 20 and 80, which the probes at 18, 22, 76 and 82 bracket.
             x.f32(2).f32(0).f32(0).f32(2).f32(0).f32(0);
             e.recordBytes(35, x.bytes);
             e.rectangle(10, 10, 40, 40);
         },
         {{{22, 22}, kRed}, {{76, 76}, kRed}, {{82, 82}, kWhite}, {{18, 18}, kWhite}}},
        {"modify world transform multiplies on the left",
         [](EmfBuilder& e) {
             redFill(e);
             ByteWriter move, scale;
             move.f32(1).f32(0).f32(0).f32(1).f32(50).f32(0);
             e.recordBytes(35, move.bytes);
             // The trailing 2 selects left multiplication, so the new matrix acts on points before
             // the existing one. The square shrinks to 0..50 and then moves to x 50..100. In the
             // other order x would run from 25 to 75 and (48, 20) would turn red.
             scale.f32(0.5f).f32(0).f32(0).f32(0.5f).f32(0).f32(0).u32(2);
             e.recordBytes(36, scale.bytes); // scale first, then move
             e.rectangle(0, 0, 100, 100);
         },
         {{{52, 2}, kRed}, {{98, 48}, kRed}, {{48, 20}, kWhite}, {{60, 60}, kWhite}}},
        {"anisotropic window and viewport",
         [](EmfBuilder& e) {
             redFill(e);
             // The mapping mode has to come first, because the fixed modes ignore window and
             // viewport extents.
             e.record(17, {8});         // anisotropic
             e.record(9, {1000, 1000}); // window extent
             e.record(11, {100, 100});  // viewport extent
             e.record(10, {500, 0});    // window origin
             // x maps as (x - 500) × 100 / 1000, so 500..1000 becomes 0..50. The y origin stays at
             // 0, so the same range becomes 50..100.
             e.rectangle(500, 500, 1000, 1000);
         },
         {{{2, 52}, kRed}, {{48, 98}, kRed}, {{52, 52}, kWhite}, {{2, 48}, kWhite}}},
        {"metric mapping flips y upwards",
         [](EmfBuilder& e) {
             redFill(e);
             e.record(17, {2});           // 0.1 mm units on a 96-dpi reference device
             e.record(12, {0, 100});      // viewport origin at the bottom left
             // 10 mm at 96 dpi is 10 / 25.4 × 96, about 37.8 pixels, so the square spans y 62..100
             // and x 0..38. Hence 64 is red while y = 60 and x = 40 are white.
             e.rectangle(0, 0, 100, 100); // 10 mm: 38 pixels up from the bottom
         },
         {{{10, 85}, kRed}, {{10, 64}, kRed}, {{10, 60}, kWhite}, {{40, 85}, kWhite}}},
        {"intersect clip rect",
         [](EmfBuilder& e) {
             redFill(e);
             e.record(30, {0, 0, 50, 50});
             e.rectangle(0, 0, 100, 100);
         },
         {{{25, 25}, kRed}, {{75, 75}, kWhite}, {{75, 25}, kWhite}}},
        {"exclude clip rect",
         [](EmfBuilder& e) {
             redFill(e);
             e.record(29, {0, 0, 50, 50});
             e.rectangle(0, 0, 100, 100);
         },
         {{{25, 25}, kWhite}, {{75, 75}, kRed}}},
        {"clip region of two rectangles, then reset",
         [](EmfBuilder& e) {
             redFill(e);
             ByteWriter r;
             // 64 bytes of region data, made of a 32-byte header and two 16-byte rectangles,
             // combined in copy mode (5). The header gives its own size, the type, the count, the
             // bytes of rectangles and the bounds.
             r.u32(64).u32(5).u32(32).u32(1).u32(2).u32(32).i32(0).i32(0).i32(100).i32(100);
             r.i32(0).i32(0).i32(20).i32(20).i32(80).i32(80).i32(100).i32(100);
             e.recordBytes(75, r.bytes);
             e.rectangle(0, 0, 100, 100);
             // A data size of zero is valid only together with copy mode. (50, 50) lies in neither
             // rectangle, so the blue square shows there only if the clip is really gone.
             e.record(75, {0, 5}); // copy with no region: clip back to the whole picture
             e.createBrush(3, kBrushSolid, kBlueRef).select(3);
             e.rectangle(40, 40, 60, 60);
         },
         {{{10, 10}, kRed}, {{90, 90}, kRed}, {{10, 90}, kWhite}, {{50, 50}, kBlue}}},
        {"save and restore bring back the brush and the transform",
         [](EmfBuilder& e) {
             redFill(e);
             e.record(33, {});
             e.createBrush(3, kBrushSolid, kBlueRef).select(3);
             // Without the restore the square would be blue and shifted to x 50..70. The red probe
             // checks the brush, and the white one at (60, 10) checks the origin.
             e.record(10, {-50, 0}); // window origin moves the drawing right
             // A negative level counts back from the newest save, so -1 undoes just the last one.
             e.record(34, {-1});
             e.rectangle(0, 0, 20, 20);
         },
         {{{10, 10}, kRed}, {{60, 10}, kWhite}}},
        {"path filled",
         [](EmfBuilder& e) {
             redFill(e);
             e.record(59, {});
             // Between the begin (59) and end (60) records these lines only build the path.
             // Nothing is painted until the fill record (62), which needs a finished path.
             e.moveTo(0, 0).lineTo(100, 0).lineTo(0, 100);
             e.record(61, {});
             e.record(60, {});
             e.record(62, {0, 0, 100, 100});
         },
         {{{10, 10}, kRed}, {{90, 90}, kWhite}}},
        {"path of Béziers stroked",
         [](EmfBuilder& e) {
             e.createPen(1, kPenSolid, 5, kBlueRef).select(1);
             e.record(59, {});
             e.moveTo(10, 50);
             // The curve continues from the current position, so three points are enough: two
             // controls and the end. With all of them on y = 50 the expected pixels need no curve
             // arithmetic.
             e.poly16(88, {{30, 50}, {70, 50}, {90, 50}}); // a straight Bézier
             e.record(60, {});
             e.record(64, {0, 0, 100, 100});
         },
         {{{50, 50}, kBlue}, {{50, 60}, kWhite}}},
        {"stock objects: black brush, null pen",
         [](EmfBuilder& e) {
             // The high bit marks a stock object, which is selected without being created and
             // takes no slot in the object table.
             e.select(0x80000004).select(0x80000008);
             e.rectangle(0, 0, 50, 50);
         },
         {{{25, 25}, kBlack}}},
        {"pie",
         [](EmfBuilder& e) {
             redFill(e);
             // The box is followed by the start and end points. Arcs run counter-clockwise by
             // default, which gives the upper right quarter; the wrong direction would paint the
             // other three.
             e.record(47, {0, 0, 100, 100, 100, 50, 50, 0}); // from 3 o'clock to 12
         },
         {{{70, 30}, kRed}, {{30, 70}, kWhite}, {{30, 30}, kWhite}}},
        {"stretched DIB",
         [](EmfBuilder& e) {
             // Pixels are in blue, green, red order, and the first row listed is the one expected
             // at the top. Each pixel stretches to 50 × 50, and the probes sit at the cell
             // centres, away from any blending at the seams.
             DibSpec dib{2, 2, 24, 0, {}, {}, {{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255}}};
             e.stretchDibits(0, 0, 100, 100, dib);
         },
         {{{25, 25}, kRed}, {{75, 25}, kGreen}, {{25, 75}, kBlue}, {{75, 75}, kWhite}}},
        {"bitblt without a source is a pattern fill",
         [](EmfBuilder& e) {
             e.createBrush(1, kBrushSolid, kGreenRef).select(1);
             ByteWriter b;
             // Zero bounds, then the position 10, 10, the size 30 × 30 and the raster operation
             // that copies the pattern. The fill ends at 40, so (45, 45) stays white.
             b.i32(0).i32(0).i32(0).i32(0).i32(10).i32(10).i32(30).i32(30).u32(0x00F00021);
             for (int i = 0; i < 14; ++i) {
                 // Words 2 and 5 are the diagonal of the source matrix, and 0x3F800000 is 1.0 as a
                 // float. The zero bitmap offsets and sizes at the end are what say there is no
                 // source.
                 b.u32(i == 2 || i == 5 ? 0x3F800000 : 0); // identity source transform
             }
             e.recordBytes(76, b.bytes);
         },
         {{{20, 20}, kGreen}, {{45, 45}, kWhite}}},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto surface = render(2, picture(c.records), 100, 100);
        for (const auto& [point, color] : c.expect) {
            // The failure message adds the point, since the trace names only the case.
            EXPECT_EQ(surface->getPixel(point), color) << point.x << "," << point.y;
        }
    }
}

TEST(Emf, HatchedBrushPaintsLinesAndLeavesGaps) {
    const auto surface = render(2, picture([](EmfBuilder& e) {
                                    e.createBrush(1, kBrushHatched, kBlueRef, 1).select(1);
                                    e.createPen(2, kPenNull, 0, 0).select(2);
                                    // Transparent background mode: in opaque mode the gaps would
                                    // be filled with the background colour.
                                    e.record(18, {1});
                                    e.rectangle(0, 0, 100, 100);
                                }),
                                100, 100);
    const int painted = countPixels(*surface, {0, 0, 100, 100}, kBlue);
    // The limits are loose, 5% and 50% of 10,000 pixels, so they do not fix the hatch spacing.
    // They still reject both an empty result and a solid fill.
    EXPECT_GT(painted, 500);
    EXPECT_LT(painted, 5000);
}

TEST(Emf, TextIsDrawnInTheTextColourAtItsReference) {
    const std::vector<std::pair<const char*, std::function<void(EmfBuilder&)>>> cases{
        {"wide",
         [](EmfBuilder& e) {
             e.textW(10, 10, u"HHHH");
         }},
        {"wide with advances",
         [](EmfBuilder& e) {
             // One advance per character, 48 units in all, so the string still fits inside the
             // counted box.
             e.textW(10, 10, u"HHHH", {12, 12, 12, 12});
         }},
        {"ANSI",
         [](EmfBuilder& e) {
             e.textA(10, 10, "HHHH");
         }},
    };
    for (const auto& [name, draw] : cases) {
        SCOPED_TRACE(name);
        const auto surface = render(2, picture([&draw](EmfBuilder& e) {
                                        // A negative height asks for the character height without
                                        // internal leading, and 700 is bold.
                                        e.font(1, -30, u"Liberation Sans", 700).select(1);
                                        e.record(24, {static_cast<std::int32_t>(kBlueRef)});
                                        e.record(18, {1});
                                        draw(e);
                                    }),
                                    100, 100);
        // The default alignment puts the reference point at the top left of the text. The letters
        // must therefore fall right of and below (10, 10); text hung from its baseline would sit
        // mostly above the box.
        EXPECT_GT(countPixels(*surface, {10, 10, 90, 45}, kBlue), 50);
        EXPECT_EQ(countPixels(*surface, {0, 50, 100, 100}, kBlue), 0);
        // Nothing may start left of the reference point; the box stops one pixel short to allow
        // for the glyph edge.
        EXPECT_EQ(countPixels(*surface, {0, 0, 9, 100}, kBlue), 0);
    }
}

TEST(Emf, FrameMapsOntoTheDestinationAndGivesTheNaturalSize) {
    const Bytes bytes = picture(
        [](EmfBuilder& e) {
            redFill(e);
            e.rectangle(0, 0, 100, 50);
        },
        100, 50);
    platform::TMetafile metafile;
    metafile.loadFromBytes(bytes);
    EXPECT_EQ(metafile.width(), 100);
    EXPECT_EQ(metafile.height(), 50);
    EXPECT_EQ(metafile.format(), platform::TMetafile::Format::Enhanced);

    // The 100 × 50 frame goes onto a 200 × 100 area, a factor of 2 both ways, and the rectangle
    // fills the frame. The probes lie 2 or 3 pixels to either side of the destination's edges.
    const auto surface = render(2, bytes, 300, 200, {50, 50, 250, 150});
    EXPECT_EQ(surface->getPixel({52, 52}), kRed);
    EXPECT_EQ(surface->getPixel({247, 147}), kRed);
    EXPECT_EQ(surface->getPixel({48, 100}), kWhite);
    EXPECT_EQ(surface->getPixel({252, 100}), kWhite);
    EXPECT_EQ(surface->getPixel({150, 152}), kWhite);
}

TEST(Emf, DrawingOutsideTheFrameIsClippedToTheDestination) {
    const auto surface = render(2, picture([](EmfBuilder& e) {
                                    redFill(e);
                                    // Unclipped, this would cover 0..200 in both directions, the
                                    // whole surface, so the white probes depend on the clip to the
                                    // frame alone.
                                    e.rectangle(-50, -50, 150, 150);
                                }),
                                200, 200, {50, 50, 150, 150});
    EXPECT_EQ(surface->getPixel({100, 100}), kRed);
    EXPECT_EQ(surface->getPixel({40, 40}), kWhite);
    EXPECT_EQ(surface->getPixel({160, 100}), kWhite);
}

/// Damaged pictures: each draws the red square of its first records and stops or skips the
/// bad record without reading outside the file.
TEST(Emf, DamagedRecordsEndOrSkipCleanly) {
    // The red square comes before the damage, so it must survive whatever the tail does. The null
    // pen from redFill is still selected while the tail runs.
    auto withTail = [](const std::function<void(EmfBuilder&)>& tail) {
        EmfBuilder e(100, 100);
        redFill(e);
        e.rectangle(0, 0, 50, 50);
        tail(e);
        return e.finish();
    };
    // Overwrites four bytes in little-endian order, starting fromEnd bytes before the end; fromEnd
    // must lie between 4 and the file size. The bytes are taken by value, so the caller's picture
    // is unchanged.
    auto patched = [](Bytes bytes, std::size_t fromEnd, std::uint32_t value) {
        const std::size_t at = bytes.size() - fromEnd;
        for (int i = 0; i < 4; ++i) {
            bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
        }
        return bytes;
    };
    const Bytes good = withTail([](EmfBuilder&) {});
    Bytes cut = good;
    // The closing record is 20 bytes long, so this removes its second half.
    cut.resize(cut.size() - 10);
    const std::vector<std::pair<const char*, Bytes>> cases{
        {"file cut inside the last record", cut},
        {"record size zero", patched(good, 16, 0)},
        {"record size past the end", patched(good, 16, 0x7FFFFFF0)},
        {"polygon count far beyond its record", withTail([](EmfBuilder& e) {
             // The count promises 0x7FFFFFFF points, but only one follows, packed into a single
             // word.
             e.record(86, {0, 0, 0, 0, 0x7FFFFFFF, 0x00010001});
         })},
        {"poly-polygon counts that do not add up", withTail([](EmfBuilder& e) {
             // The total says 9 points, while the three polygons of one point each add up to 3.
             e.record(91, {0, 0, 0, 0, 3, 9, 1, 1, 1, 0, 0});
         })},
        {"poly-polygon with a huge number of polygons", withTail([](EmfBuilder& e) {
             // Read as unsigned, -1 is 0xFFFFFFFF polygons, and multiplying that by the size of a
             // count overflows 32 bits.
             e.record(8, {0, 0, 0, 0, -1, 4});
         })},
        {"text whose string lies outside", withTail([](EmfBuilder& e) {
             e.record(84, {0, 0, 0, 0, 1, 0, 0, 5, 5, 1000, 0x7FFFFF00, 0, 0, 0, 0, 0, 0});
         })},
        {"DIB offsets outside the record", withTail([](EmfBuilder& e) {
             // The record is 80 bytes long, so a bitmap header at offset 80 begins exactly where
             // the record ends, and the pixel offset lies far beyond it.
             e.record(81, {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 80, 40, 0x7FFFFFFF, 100, 0, 0x00CC0020, 10,
                           10});
         })},
        {"region with more rectangles than bytes", withTail([](EmfBuilder& e) {
             // The 32-byte region header uses up the whole record: 100000 rectangles are announced
             // and none follows.
             e.record(75, {48, 1, 32, 1, 100000, 0, 0, 0, 9, 9});
         })},
        {"bitmap placed and sized at the integer limit", withTail([](EmfBuilder& e) {
             const DibSpec dib{1, 1, 24, 0, {}, {}, {{0, 0, 255}}};
             // Position plus size exceeds a signed 32-bit integer, so the right and bottom edges
             // cannot be computed in that type.
             e.stretchDibits(0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFFF, 0x7FFFFFFF, dib);
         })},
        {"line to the integer limit", withTail([](EmfBuilder& e) { e.lineTo(0x7FFFFFFF, 60); })},
        {"restore below the first level", withTail([](EmfBuilder& e) { e.record(34, {-5}); })},
        {"object index beyond the table",
         withTail([](EmfBuilder& e) { e.createBrush(0x7FFFFFFF, 0, 0).select(0x7FFFFFFF); })},
        {"a thousand nested saves", withTail([](EmfBuilder& e) {
             for (int i = 0; i < 1000; ++i) {
                 e.record(33, {});
             }
         })},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const auto surface = render(2, bytes, 100, 100);
        // The same two probes serve every case: the earlier square is kept, and the bad record
        // paints nothing at (75, 75).
        EXPECT_EQ(surface->getPixel({25, 25}), kRed);
        EXPECT_EQ(surface->getPixel({75, 75}), kWhite);
    }
}

TEST(Emf, NotAMetafileFailsToLoad) {
    const Bytes header = picture([](EmfBuilder&) {});
    Bytes badSignature = header;
    // Byte 40 is where the signature starts, after the type, the size and two 16-byte rectangles.
    // Everything else in the file stays valid.
    badSignature[40] = 'X';
    // An empty file, a lone record type with nothing after it, and a full header with a wrong
    // signature. Each must throw and leave the object empty.
    for (const Bytes& bytes : {Bytes{}, Bytes{1, 0, 0, 0}, badSignature}) {
        platform::TMetafile metafile;
        EXPECT_THROW(metafile.loadFromBytes(bytes), platform::EInvalidGraphic);
        EXPECT_TRUE(metafile.empty());
    }
}

} // namespace
