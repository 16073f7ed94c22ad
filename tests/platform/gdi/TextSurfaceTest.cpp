// The surface that reads texts off a page: it keeps each text where it lands, measures as a
// bitmap would, and paints nothing, so that no page or operation size costs pixels.
#include "platform/gdi/TextSurface.h"

#include "platform/gdi/RasterSurface.h"
#include "tests/platform/gdi/SurfaceTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace platform::gdi;
using testing::ElementsAre;
using testing_support::arial;

TEST(TextSurface, KeepsEachTextWhereItLandsInDrawingOrder) {
    TextSurface s(816, 1056);
    s.textOut({10, 20}, "Claim 4711");
    s.setWorldTransform({2, 0, 0, 2, 100, 50});
    s.textOut({5, 5}, "Café");
    s.setWorldTransform({});
    TextAlign align;
    align.updateCurrentPosition = true;
    s.setTextAlign(align);
    s.moveTo({300, 40});
    s.textOut({0, 0}, "first");
    s.textOut({0, 0}, "second");
    ASSERT_EQ(s.texts().size(), 4u);
    EXPECT_EQ(s.texts()[0], (TextSurface::Text{{10, 20}, "Claim 4711"}));
    EXPECT_EQ(s.texts()[1], (TextSurface::Text{{110, 60}, "Café"}));
    EXPECT_EQ(s.texts()[2], (TextSurface::Text{{300, 40}, "first"}));
    // The current position moved on by the first text's width, as on a bitmap.
    EXPECT_GT(s.texts()[3].origin.x, 300);
    EXPECT_EQ(s.texts()[3].origin.x, 300 + s.textExtent("first").cx);

    s.clearTexts();
    EXPECT_TRUE(s.texts().empty());
}

TEST(TextSurface, MeasuresAsABitmapOfTheSameResolutionDoes) {
    TextSurface texts(100, 100, 300, 300);
    RasterSurface bitmap(100, 100, 300, 300);
    for (Surface* s : {static_cast<Surface*>(&texts), static_cast<Surface*>(&bitmap)}) {
        s->selectFont(s->createFont(arial(-40)));
    }
    EXPECT_EQ(texts.textExtent("Adjuster's note").cx, bitmap.textExtent("Adjuster's note").cx);
    EXPECT_EQ(texts.textMetrics().height, bitmap.textMetrics().height);
    EXPECT_EQ(texts.size(), (Size{100, 100}));
    EXPECT_EQ(texts.dpiY(), 300);
}

TEST(TextSurface, DrawsNothingWhateverTheSizes) {
    // A bitmap of this size could never be made, nor the images these operations would need.
    constexpr int kSide = 1'000'000;
    TextSurface s(kSide, kSide);
    const Rect all{-kSide, -kSide, 2 * kSide, 2 * kSide};
    Image32 image(2, 2, 0xFF00FF00u);
    s.setBrush({bsSolid, rgb(0, 0, 255), nullptr});
    s.setPen({psSolid, pmXor, 1, clBlack});
    s.rectangle(all);
    s.brushCopy(all, image, {0, 0, 2, 2}, rgb(0, 255, 0));
    s.stretchBlt(all, image, {0, 0, 2, 2}, SRCAND);
    s.alphaBlend(all, image, {0, 0, 2, 2});
    s.patBlt(all, PATINVERT);
    s.floodFill({10, 10}, clWhite, FloodFillStyle::Surface);
    s.drawFocusRect(all);
    s.selectFont(s.createFont(arial(-200'000)));
    s.textOut({0, 0}, "huge");
    EXPECT_EQ(s.getPixel({10, 10}), kColorInvalid);
    EXPECT_FALSE(s.isRaster());
    ASSERT_EQ(s.texts().size(), 1u);
    EXPECT_EQ(s.texts()[0].utf8, "huge");
}

} // namespace
