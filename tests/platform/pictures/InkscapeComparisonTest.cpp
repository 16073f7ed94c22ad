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

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 64 && std::abs(qGreen(a) - qGreen(b)) <= 64 &&
           std::abs(qBlue(a) - qBlue(b)) <= 64;
}

double mismatch(const QImage& ours, const QImage& reference) {
    int bad = 0;
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy) {
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int rx = x + dx, ry = y + dy;
                    found =
                        reference.valid(rx, ry) && near(ours.pixel(x, y), reference.pixel(rx, ry));
                }
            }
            bad += found ? 0 : 1;
        }
    }
    return double(bad) / (ours.width() * ours.height());
}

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
            mismatch(surface.image().convertToFormat(QImage::Format_RGB32), reference);
        RecordProperty(std::string(name), std::to_string(share));
        EXPECT_LT(share, 0.005);
    }
}

} // namespace
