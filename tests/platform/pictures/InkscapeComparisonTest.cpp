// Metafiles written by Inkscape, drawn by us and compared with Inkscape's own rendering of the
// same files (tests/fixtures/pictures/README.md says how they were made).
//
// The two renderers differ by design at edges: Inkscape smooths every edge, we draw shapes
// with the old platform's hard pixel edges and smooth only text, and text rasterizes a little
// differently. So a pixel of ours counts as matching when one of the reference pixels around
// it (3 × 3) is within 64 of it in every channel. What remains are a few edge pixels of curves
// and glyphs: below 0.04 % of each picture here. The limit of 0.5 % leaves room for another
// font rasterizer version; a missing or misplaced shape, a wrong colour or a wrong mapping
// changes far more (the smallest shape here covers about 5 % of its picture).
#include "platform/pictures/Metafile.h"
#include "tests/platform/pictures/PictureTestSupport.h"
#include "tests/support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace pictures_test;

TEST(InkscapeComparison, OurRenderingMatchesInkscapesOwn) {
    ensureGuiApplication();
    const auto folder = testing_support::sourceDir() / "tests" / "fixtures" / "pictures";
    for (const char* name : {"shapes.emf", "shapes.wmf", "text.emf", "text.wmf"}) {
        SCOPED_TRACE(name);
        std::string png = name;
        png.replace(png.find('.'), 1, "-");
        const QImage reference =
            QImage(QString::fromStdString((folder / (png + ".inkscape.png")).string()))
                .convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(reference.isNull());

        platform::TMetafile metafile;
        metafile.loadFromBytes(testing_support::readFile(folder / name));
        // Natural sizes agree to the pixel that rounding may add on either side.
        EXPECT_NEAR(metafile.width(), reference.width(), 2);
        EXPECT_NEAR(metafile.height(), reference.height(), 2);

        platform::gdi::RasterSurface surface(reference.width(), reference.height());
        metafile.stretchDraw(surface, {0, 0, reference.width(), reference.height()});
        const double share =
            unmatchedShare(surface.image().convertToFormat(QImage::Format_RGB32), reference);
        RecordProperty(std::string(name), std::to_string(share));
        EXPECT_LT(share, 0.005);
    }
}

} // namespace
