#include "preview/DecorationUpscale.h"

#include "devices/PageFrame.h"
#include "platform/gdi/RasterSurface.h"
#include "preview/PageDecoration.h"
#include "preview/PreviewGeometry.h"
#include "tests/platform/tray/QtApp.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace preview;

constexpr int kDpi = 96;
/// Not white, like a scroll box's palette: the corners beside the shadow show it.
constexpr platform::gdi::Color kBackground = platform::gdi::rgb(239, 235, 231);

struct Page {
    const char* name;
    double width;
    double height;
    double zoom;
};

struct Look {
    const char* name;
    int shadow;
    TRulerType ruler;
    double gridInches;
    bool monochrome;
};

TDecoration decorationOf(const Page& page, const Look& look) {
    const TBitmapSize size =
        PageBitmapSize(page.width, page.height, kDpi, kDpi, page.zoom, look.shadow, look.ruler);
    TDecoration d;
    d.width = size.width;
    d.height = size.height;
    d.shadowDepth = look.shadow;
    d.ruler = look.ruler;
    d.background = kBackground;
    d.pageWidth = page.width;
    d.pageHeight = page.height;
    d.labelDpi = kDpi;
    return d;
}

TGrid gridOf(const Page& page, const Look& look) {
    return TGrid{platform::gdi::Pen{platform::gdi::psSolid, platform::gdi::pmCopy, 1,
                                    platform::gdi::rgb(0, 0, 255)},
                 look.gridInches,
                 look.gridInches,
                 double(kDpi),
                 double(kDpi),
                 page.zoom};
}

/// The decoration in the window's pixels, as the preview draws it before scaling.
QImage drawnDecoration(const TDecoration& d, const TGrid& grid) {
    QImage image(d.width, d.height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        platform::gdi::RasterSurface surface(image, kDpi, kDpi);
        DrawPageDecoration(surface, d);
        DrawGrid(surface, d, grid);
    }
    return image;
}

QImage monochrome(const QImage& image) {
    return image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
        .convertToFormat(QImage::Format_RGB32);
}

/// Where two images of one size first differ, or "none".
std::string firstDifference(const QImage& expected, const QImage& actual) {
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (expected.pixel(x, y) != actual.pixel(x, y)) {
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                       QColor(actual.pixel(x, y)).name().toStdString() + " instead of " +
                       QColor(expected.pixel(x, y)).name().toStdString();
            }
        }
    }
    return "none";
}

const Page kPages[] = {
    {"letter at 37 %", 8.5, 11, 37},
    {"letter at 100 %", 8.5, 11, 100},
    {"legal across at a fit's zoom", 14, 8.5, 74.75490196078431},
    {"odd sides at the least zoom", 3.3, 7.77, 10},
    {"a hundredth of an inch: one pixel a side", 0.01, 0.01, 100},
    {"two pixels by one", 0.02, 0.01, 150},
    {"a thin strip", 4, 0.05, 100},
};

const Look kLooks[] = {
    {"bare paper", 0, rtNone, 0, false},
    {"shadow and both inch rulers", 3, rtBothIn, 0, false},
    {"deep shadow and the top centimetre ruler", 7, rtHorizCm, 0, false},
    {"left inch ruler, monochrome", 0, rtVertIn, 0, true},
    {"both centimetre rulers and a grid", 2, rtBothCm, 0.5, false},
    {"grid, monochrome", 0, rtNone, 1, true},
};

const double kScales[] = {1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4};

TEST(DecorationUpscale, GivesEveryPixelTheWholeImagesScalingGives) {
    tray_tests::qtApp(); // the ruler labels are measured with real fonts
    for (const Page& page : kPages) {
        for (const Look& look : kLooks) {
            const TDecoration d = decorationOf(page, look);
            const TGrid grid = gridOf(page, look);
            const QImage decoration = drawnDecoration(d, grid);
            const platform::gdi::Rect white = WhitePaper(d, grid);
            for (const double scale : kScales) {
                SCOPED_TRACE(std::string(page.name) + ", " + look.name + ", scale " +
                             std::to_string(scale));
                const QSize size(RoundEven(d.width * scale), RoundEven(d.height * scale));
                QImage expected =
                    decoration.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                QImage actual = UpscaleDecoration(decoration, size, white);
                ASSERT_EQ(actual.size(), size);
                ASSERT_EQ(actual.format(), expected.format());
                if (look.monochrome) {
                    expected = monochrome(expected);
                    actual = monochrome(actual);
                }
                EXPECT_EQ(firstDifference(expected, actual), "none");
            }
        }
    }
}

TEST(DecorationUpscale, ThePaperLeftWhiteIsWhiteAndFramed) {
    tray_tests::qtApp();
    for (const Page& page : kPages) {
        for (const Look& look : kLooks) {
            SCOPED_TRACE(std::string(page.name) + ", " + look.name);
            const TDecoration d = decorationOf(page, look);
            const TGrid grid = gridOf(page, look);
            const QImage decoration = drawnDecoration(d, grid);
            const platform::gdi::Rect white = WhitePaper(d, grid);
            if (look.gridInches > 0) {
                EXPECT_TRUE(white.isEmpty());
                continue;
            }
            int notWhite = 0;
            for (int y = white.top; y < white.bottom; ++y) {
                for (int x = white.left; x < white.right; ++x) {
                    notWhite += decoration.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
                }
            }
            EXPECT_EQ(notWhite, 0);
            // Nothing white is left out: the frame lies just outside.
            if (!white.isEmpty()) {
                const int midY = (white.top + white.bottom) / 2;
                const int midX = (white.left + white.right) / 2;
                EXPECT_EQ(decoration.pixel(white.left - 1, midY), qRgb(0, 0, 0));
                EXPECT_EQ(decoration.pixel(white.right, midY), qRgb(0, 0, 0));
                EXPECT_EQ(decoration.pixel(midX, white.top - 1), qRgb(0, 0, 0));
                EXPECT_EQ(decoration.pixel(midX, white.bottom), qRgb(0, 0, 0));
            }
        }
    }
}

} // namespace
