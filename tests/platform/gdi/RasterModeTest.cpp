// How the raster surface combines pens, brushes and images with the pixels already there.
#include "platform/gdi/RasterSurface.h"
#include "tests/platform/gdi/SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace platform::gdi;
using testing_support::pixelColor;

// Draws in a solid colour onto a surface of known background and reads single pixels back, to pin
// down how a pen mode or a raster operation merges source, brush and existing pixels. Two
// parameterised tests go through tables of expected results that share the two constants below, so
// changing either constant means working out those tables again. The remaining tests build small
// images by hand and check stretching, mirroring, keyed copying and an image whose pixel array is
// too short. A test makes its own surfaces, so no state passes between cases.
constexpr Color kPen = 0x3C5A0F;
// The middle bytes, 5A in the pen and F0 here, hold all four pairings of a pen bit with a
// background bit. Each of the sixteen bitwise modes therefore gives a different result, and two
// modes that got swapped cannot both pass.
constexpr Color kBackground = 0x00F0CC;

struct ModeCase {
    TPenMode mode;
    Color expected;
};

class PenModes : public ::testing::TestWithParam<ModeCase> {};

// The line covers x = 1 to 9, since the end point is left out, so x = 5 shows the mode and x = 10
// must still be background. The rectangle is drawn lower down, on pixels the line has not touched;
// otherwise the mode would be applied to an already combined colour.
TEST_P(PenModes, CombinePenAndBrushWithTheBackground) {
    const ModeCase& c = GetParam();
    RasterSurface s(20, 10, 96, 96, kBackground);
    s.setPen({psSolid, c.mode, 1, kPen});
    s.moveTo({1, 1});
    s.lineTo({10, 1});
    EXPECT_EQ(pixelColor(s.image(), 5, 1), c.expected) << "line";
    EXPECT_EQ(pixelColor(s.image(), 10, 1), kBackground) << "beyond the line";

    // The brush of a shape goes through the same mode.
    s.setPen({psClear, c.mode, 1, kPen});
    s.setBrush({bsSolid, kPen, nullptr});
    s.rectangle({2, 3, 9, 9});
    EXPECT_EQ(pixelColor(s.image(), 5, 5), c.expected) << "fill";
}

// Worked bit by bit from the pen 3C5A0F and the background 00F0CC, whose inverse is FF0F33. For
// example, pmMaskPenNot is pen AND inverse: 3C & FF = 3C, 5A & 0F = 0A, 0F & 33 = 03, giving
// 3C0A03.
INSTANTIATE_TEST_SUITE_P(
    AllSixteen, PenModes,
    ::testing::Values(ModeCase{pmBlack, 0x000000}, ModeCase{pmWhite, 0xFFFFFF},
                      ModeCase{pmNop, 0x00F0CC}, ModeCase{pmNot, 0xFF0F33},
                      ModeCase{pmCopy, 0x3C5A0F}, ModeCase{pmNotCopy, 0xC3A5F0},
                      ModeCase{pmMergePenNot, 0xFF5F3F}, ModeCase{pmMaskPenNot, 0x3C0A03},
                      ModeCase{pmMergeNotPen, 0xC3F5FC}, ModeCase{pmMaskNotPen, 0x00A0C0},
                      ModeCase{pmMerge, 0x3CFACF}, ModeCase{pmNotMerge, 0xC30530},
                      ModeCase{pmMask, 0x00500C}, ModeCase{pmNotMask, 0xFFAFF3},
                      ModeCase{pmXor, 0x3CAAC3}, ModeCase{pmNotXor, 0xC3553C}));

// Holds because (b ^ p) ^ p = b, provided both passes touch exactly the same pixels with the same
// colours. The wide pen, the curved edge and the hatch make that a real condition: any pixel that
// differed between the passes would keep a trace.
TEST(PenModes, XorTwiceRestoresTheBackground) {
    RasterSurface s(20, 20, 96, 96, kBackground);
    s.setPen({psSolid, pmXor, 3, kPen});
    s.setBrush({bsDiagCross, kPen, nullptr});
    for (int i = 0; i < 2; ++i) {
        s.ellipse({2, 2, 18, 18});
    }
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(pixelColor(s.image(), x, y), kBackground) << x << "," << y;
        }
    }
}

struct RopCase {
    const char* name;
    Rop3 rop;
    Color expected;
};

class ImageRops : public ::testing::TestWithParam<RopCase> {};

// Image and brush have the same colour, so PATINVERT, which reads the brush, expects the same
// value as SRCINVERT, which reads the image. The image is uniform, so scaling 2x2 up to 4x4 cannot
// affect the result. The target covers pixels 2 to 5, which leaves (6,6) as the first one outside.
TEST_P(ImageRops, CombineSourcePatternAndDestination) {
    const RopCase& c = GetParam();
    RasterSurface s(8, 8, 96, 96, kBackground);
    s.setBrush({bsSolid, kPen, nullptr});
    const Image32 image(2, 2, argbFromColor(kPen));
    s.stretchBlt({2, 2, 6, 6}, image, {0, 0, 2, 2}, c.rop);
    EXPECT_EQ(pixelColor(s.image(), 3, 3), c.expected) << c.name;
    EXPECT_EQ(pixelColor(s.image(), 6, 6), kBackground) << c.name << " outside";
}

INSTANTIATE_TEST_SUITE_P(Codes, ImageRops,
                         ::testing::Values(RopCase{"SRCCOPY", SRCCOPY, 0x3C5A0F},
                                           RopCase{"SRCAND", SRCAND, 0x00500C},
                                           RopCase{"SRCPAINT", SRCPAINT, 0x3CFACF},
                                           RopCase{"SRCINVERT", SRCINVERT, 0x3CAAC3},
                                           RopCase{"SRCERASE", SRCERASE, 0x3C0A03},
                                           RopCase{"NOTSRCCOPY", NOTSRCCOPY, 0xC3A5F0},
                                           RopCase{"MERGEPAINT", MERGEPAINT, 0xC3F5FC},
                                           RopCase{"PATINVERT", PATINVERT, 0x3CAAC3},
                                           RopCase{"DSTINVERT", DSTINVERT, 0xFF0F33},
                                           RopCase{"BLACKNESS", BLACKNESS, 0x000000}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ImageRops, AndModeKeepsThePageUnderWhitePixels) {
    // A black-on-white bitmap drawn with AND over a grey page: the page shows through white.
    RasterSurface s(4, 1, 96, 96, rgb(128, 128, 128));
    // Doubling the width sends source pixel 0 to columns 0 and 1, and source pixel 1 to columns 2
    // and 3. ANDing with all ones keeps the grey, while ANDing with zero gives black.
    Image32 image(2, 1, 0xFFFFFFFFu);
    image.setPixel(1, 0, 0xFF000000u);
    s.stretchBlt({0, 0, 4, 1}, image, {0, 0, 2, 1}, SRCAND);
    EXPECT_EQ(pixelColor(s.image(), 0, 0), rgb(128, 128, 128));
    EXPECT_EQ(pixelColor(s.image(), 1, 0), rgb(128, 128, 128));
    EXPECT_EQ(pixelColor(s.image(), 2, 0), clBlack);
    EXPECT_EQ(pixelColor(s.image(), 3, 0), clBlack);
}

TEST(ImageRops, HalftoneStretchSmoothsAndColorOnColorDoesNot) {
    Image32 image(2, 1, 0xFF000000u);
    image.setPixel(1, 0, 0xFFFFFFFFu);
    for (StretchMode mode : {StretchMode::ColorOnColor, StretchMode::Halftone}) {
        RasterSurface s(16, 1);
        s.setStretchMode(mode);
        s.stretchBlt({0, 0, 16, 1}, image, {0, 0, 2, 1}, SRCCOPY);
        std::set<Color> seen;
        for (int x = 0; x < 16; ++x) {
            seen.insert(pixelColor(s.image(), x, 0));
        }
        // Stretching two pixels to sixteen leaves room for a ramp between black and white. More
        // than two colours proves blending without fixing the exact shades of the filter, while
        // the other mode may only repeat source pixels.
        if (mode == StretchMode::Halftone) {
            EXPECT_GT(seen.size(), 2u) << "halftone gives intermediate shades";
        } else {
            EXPECT_EQ(seen, (std::set<Color>{clBlack, clWhite}));
        }
    }
}

// The rectangle has left = 2 and right = 0, so its width is -2. Source column 0 (black) lands on
// column 1 and source column 1 (white) on column 0.
TEST(ImageRops, NegativeDestinationWidthMirrors) {
    RasterSurface s(2, 1);
    Image32 image(2, 1, 0xFF000000u);
    image.setPixel(1, 0, 0xFFFFFFFFu);
    s.stretchBlt({2, 0, 0, 1}, image, {0, 0, 2, 1}, SRCCOPY);
    EXPECT_EQ(pixelColor(s.image(), 0, 0), clWhite);
    EXPECT_EQ(pixelColor(s.image(), 1, 0), clBlack);
}

// Only pixel 1 has the key colour, so it turns blue from the brush while its red neighbour is
// copied as it is.
TEST(ImageRops, BrushCopyPaintsTheKeyColourWithTheBrush) {
    RasterSurface s(3, 1);
    s.setBrush({bsSolid, rgb(0, 0, 255), nullptr});
    Image32 image(3, 1, argbFromColor(rgb(255, 0, 0)));
    image.setPixel(1, 0, argbFromColor(rgb(0, 255, 0)));
    s.brushCopy({0, 0, 3, 1}, image, {0, 0, 3, 1}, rgb(0, 255, 0));
    EXPECT_EQ(pixelColor(s.image(), 0, 0), rgb(255, 0, 0));
    EXPECT_EQ(pixelColor(s.image(), 1, 0), rgb(0, 0, 255));
}

TEST(ImageRops, ImageWithTooFewPixelsDrawsNothing) {
    RasterSurface s(4, 4);
    Image32 broken(4, 4);
    // The image still claims 4x4, which needs 16 pixels, but holds 3. The draw has to be dropped
    // as a whole, because reading by the claimed size would run past the end of the array.
    broken.pixels.resize(3);
    s.stretchBlt({0, 0, 4, 4}, broken, {0, 0, 4, 4}, SRCCOPY);
    EXPECT_EQ(pixelColor(s.image(), 0, 0), clWhite);
}

} // namespace
