/*
 * Drives TFilePreview against snapshots written into memory streams and checks the bitmap it
 * draws, the page and zoom notifications it sends, and the errors it raises. The fixture joins a
 * recorded message box service, a three-page stream and a small scroll box to one preview. Tests
 * begin the preview, move or zoom it, then read pixels back from PageBitmap. Cases that need
 * another page size, or a begin that fails, use a preview of their own in the same scroll box.
 * Expected positions are worked out from inches, 96 pixels to the inch at 100 %, plus the shadow
 * and ruler bands.
 */
#include "preview/RPreview.h"

#include "devices/PageFrame.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Stream.h"
#include "platform/gdi/RasterSurface.h"
#include "platform/widgets/EventHandler.h"
#include "preview/PageDecoration.h"
#include "snapshot/RPFiler.h"
#include "tests/platform/tray/QtApp.h"
#include "tests/support/FailureText.h"
#include "tests/support/TempDir.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace preview;
using testing::ElementsAre;

/// A snapshot of `pages` US Letter pages; page k has a black square from (k, 1) to (k + 1, 2)
/// inches.
std::vector<std::uint8_t> snapshotOf(int pages) {
    // At 96 dpi the square of page 2 covers x 192 to 288 and y 96 to 192, so its position tells
    // which page was drawn. With a page 8.5 inches wide, the squares stay wholly on the paper up
    // to page 7.
    platform::TMemoryStream stream;
    snapshot::TReportFiler writer;
    writer.SetStream(&stream);
    writer.SetTitle("Claim 4711");
    writer.BeginDoc();
    for (int k = 1; k <= pages; ++k) {
        // BeginDoc has already opened page 1, so a break is written only from page 2 on: three
        // pages take two breaks.
        if (k > 1) {
            writer.NewPage();
        }
        writer.SetBrushColor(0);
        writer.Rectangle(k, 1, k + 1, 2);
    }
    writer.EndDoc();
    return stream.bytes();
}

// QRgb holds alpha in its top byte. Both constants are opaque, as the pixels of an image without
// alpha read, so whole values can be compared.
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;

// Members are destroyed in reverse order of declaration, so the preview goes before the stream and
// the scroll box it was given pointers to. Keep `preview` declared after both.
class FilePreview : public tray_tests::QtTest {
protected:
    FilePreview()
        : stream(snapshotOf(3)) {
        // The fit test works its zooms out from exactly these sizes, so a change here has to be
        // made there as well.
        box.resize(630, 315);
        box.show();
        // In this mode the preview reads the attached stream; the missing-file test uses smFile
        // and a file name instead.
        preview.SetStreamMode(snapshot::smUser);
        preview.AttachStream(&stream);
        preview.SetScrollBox(&box);
        preview.OnPageChange = [this](TFilePreview& p) {
            pagesShown.push_back(p.PagePosition().pageNumber);
        };
        // While a zoom handler is set, the redraw is left to it. Clearing `redrawOnZoom` lets a
        // test see the old bitmap still in place after the zoom has changed.
        preview.OnZoomChange = [this](TFilePreview& p) {
            ++zoomChanges;
            if (redrawOnZoom) {
                p.RefreshPage();
            }
        };
    }

    // Coordinates are those of the bitmap, which agree with window pixels only at a screen scale
    // of 1.
    QRgb pixel(int x, int y) const { return preview.PageBitmap().pixel(x, y); }

    /// A snapshot of one blank page of `width` × `height` inches.
    static std::vector<std::uint8_t> blankPageSnapshot(double width, double height) {
        // The size is set before BeginDoc so that it applies to the one page that BeginDoc opens;
        // no drawing call follows.
        snapshot::TReportFiler writer;
        platform::TMemoryStream bytes;
        writer.SetStream(&bytes);
        writer.SetPageSize(width, height);
        writer.BeginDoc();
        writer.EndDoc();
        return bytes.bytes();
    }

    /// Points a preview of its own at `page`, in the test's scroll box, with a shadow.
    void showInTheBox(TFilePreview& other, platform::TMemoryStream& page, int shadow) {
        // `other` gets pointers only, so `page` must outlive it; callers declare the stream first.
        // Zoom, rulers and BeginPreview are left to the caller.
        other.SetScrollBox(&box);
        other.SetStreamMode(snapshot::smUser);
        other.AttachStream(&page);
        other.SetShadowDepth(shadow);
    }

    // `scoped` is built from `boxes`, so `boxes` has to come first. Tests read the texts of the
    // message boxes from it.
    platform::RecordingMessageBoxService boxes;
    platform::ScopedMessageBoxService scoped{boxes};
    platform::TMemoryStream stream;
    QScrollArea box;
    TFilePreview preview;
    std::vector<int> pagesShown;
    int zoomChanges = 0;
    bool redrawOnZoom = true;
};

// Beginning reports the zoom once, and the redraw made by the fixture's handler must not add a
// second page report. The size is 8.5 × 96 = 816 by 11 × 96 = 1056, the corner pixels belong to
// the frame, and (144, 144) is the middle of the square on page 1.
TEST_F(FilePreview, BeginShowsPageOneAsAFramedWhitePage) {
    preview.BeginPreview();
    ASSERT_TRUE(preview.Previewing());
    EXPECT_THAT(pagesShown, ElementsAre(1));
    EXPECT_EQ(zoomChanges, 1);
    const QImage& page = preview.PageBitmap();
    ASSERT_EQ(page.size(), QSize(816, 1056));
    EXPECT_EQ(pixel(0, 0), kBlack);
    EXPECT_EQ(pixel(815, 1055), kBlack);
    EXPECT_EQ(pixel(10, 10), kWhite);
    EXPECT_EQ(pixel(96 + 48, 96 + 48), kBlack); // the square of page 1
    EXPECT_EQ(preview.Picture()->geometry(), QRect(0, 0, 816, 1056));
    EXPECT_EQ(box.widget()->size(), QSize(816, 1056));
}

// 99 is brought down to page 3 and 0 up to page 1. On page 2 the middle of its own square, (240,
// 144), is black, while the place of page 1's square must be white again, with nothing left over
// from the page shown before.
TEST_F(FilePreview, PagesOutsideTheDocumentShowTheNearestEnd) {
    preview.BeginPreview();
    preview.ShowPage(99);
    preview.ShowPage(0);
    preview.ShowPage(2);
    EXPECT_THAT(pagesShown, ElementsAre(1, 3, 1, 2));
    EXPECT_EQ(pixel(2 * 96 + 48, 96 + 48), kBlack);
    EXPECT_EQ(pixel(96 + 48, 96 + 48), kWhite);
}

// The step back on page 1 and the third step forward, made on page 3, report no page. With a step
// of 2 the last call goes from 3 to 1, which gives 1, 2, 3, 1.
TEST_F(FilePreview, SteppingStopsAtTheEnds) {
    preview.BeginPreview();
    preview.ShowPreviousPage();
    preview.ShowNextPage();
    preview.ShowNextPage();
    preview.ShowNextPage();
    preview.PageInc = 2;
    preview.ShowPreviousPage();
    EXPECT_THAT(pagesShown, ElementsAre(1, 2, 3, 1));
}

// At 50 % an inch is 48 pixels, so the middle of page n's square is at x = n × 48 + 24, y = 72;
// for page 3 that is (168, 72).
TEST_F(FilePreview, APageDrawnBesideTheShownOneLeavesItShown) {
    preview.BeginPreview();
    preview.SetZoomFactor(50);
    preview.ShowPage(2);
    const QImage shown = preview.PageBitmap();
    // Drops the reports of pages 1 and 2, so that a report caused by DrawPageImage would stand
    // out.
    pagesShown.clear();
    for (const int n : {3, 1, 2}) {
        SCOPED_TRACE(n);
        const QImage drawn = preview.DrawPageImage(static_cast<std::uint16_t>(n));
        ASSERT_EQ(drawn.size(), shown.size());
        // Page n's own square, at the zoom of the shown page.
        EXPECT_EQ(drawn.pixel(n * 48 + 24, 48 + 24), kBlack);
        // `n % 3 + 1` is the following page, wrapping from 3 to 1. White there shows that no other
        // page's square was drawn into the image.
        EXPECT_EQ(drawn.pixel((n % 3 + 1) * 48 + 24, 48 + 24), kWhite);
        EXPECT_EQ(preview.PagePosition().pageNumber, 2);
    }
    EXPECT_TRUE(pagesShown.empty());
    EXPECT_EQ(preview.PageBitmap(), shown);
    EXPECT_EQ(preview.DrawPageImage(2), shown);
    // Stepping still counts from the shown page 2, so the next page is 3.
    preview.ShowNextPage();
    EXPECT_THAT(pagesShown, ElementsAre(3));
}

// With a handler that does nothing, the bitmap keeps its old size until RefreshPage; without a
// handler, SetZoomFactor redraws by itself. 250 is held to the upper limit of 200, which doubles
// 816 × 1056 to 1632 × 2112, and one DecreaseZoom takes off 10.
TEST_F(FilePreview, ZoomRedrawsThroughTheHandlerOrAtOnce) {
    preview.BeginPreview();
    redrawOnZoom = false;
    preview.SetZoomFactor(50);
    EXPECT_EQ(preview.PageBitmap().size(), QSize(816, 1056));
    preview.RefreshPage();
    EXPECT_EQ(preview.PageBitmap().size(), QSize(408, 528));

    preview.OnZoomChange = nullptr;
    preview.SetZoomFactor(250);
    EXPECT_DOUBLE_EQ(preview.ZoomFactor(), 200);
    EXPECT_EQ(preview.PageBitmap().size(), QSize(1632, 2112));
    preview.DecreaseZoom();
    EXPECT_DOUBLE_EQ(preview.ZoomFactor(), 190);
}

TEST_F(FilePreview, FitZoomsFromTheMeasuredScrollBox) {
    preview.BeginPreview();
    const TScrollBoxMeasure& m = preview.ScrollBoxMeasure();
    EXPECT_EQ(m.outerWidth, 630);
    EXPECT_EQ(m.outerHeight, 315);
    EXPECT_EQ(m.frameWidth, box.width() - box.viewport()->width());
    EXPECT_GT(m.vertBarWidth, 0);
    EXPECT_EQ(m.vertBarWidth, box.verticalScrollBar()->sizeHint().width());
    // A letter page never fits the minimum height at page width: the bar is allowed for.
    EXPECT_DOUBLE_EQ(preview.FitWidthZoom(),
                     (630.0 - m.frameWidth - m.vertBarWidth) / (96 * 8.5) * 100);
    // The tighter side decides: 626 / 816 is about 0.767 and 311 / 1056 about 0.295, so the whole
    // page fits at roughly 29.5 %.
    EXPECT_DOUBLE_EQ(preview.FitPageZoom(), std::min((630.0 - 4) / 816, (315.0 - 4) / 1056) * 100);
    // Negative values select a fit instead of a percentage: -1 fits the whole page and -2 its
    // width. ZoomFactor then returns the computed percentage, not the negative value.
    preview.SetZoomFactor(-1);
    EXPECT_DOUBLE_EQ(preview.ZoomFactor(), preview.FitPageZoom());
    preview.SetZoomFactor(-2);
    EXPECT_DOUBLE_EQ(preview.ZoomFactor(), preview.FitWidthZoom());
    EXPECT_EQ(preview.PageBitmap().width(), RoundEven(816 * preview.FitWidthZoom() / 100));
}

// A depth of 5 adds five pixels on the right and at the bottom: 816 + 5 by 1056 + 5. The shadow is
// offset from the page, so the top right and bottom left corners are covered by neither and must
// show the scroll box's own colour.
TEST_F(FilePreview, ShadowCornersTakeTheBoxColour) {
    preview.SetShadowDepth(5);
    preview.BeginPreview();
    ASSERT_EQ(preview.PageBitmap().size(), QSize(821, 1061));
    const QRgb background = box.viewport()->palette().color(box.viewport()->backgroundRole()).rgb();
    EXPECT_EQ(pixel(818, 500), kBlack);
    EXPECT_EQ(pixel(500, 1058), kBlack);
    EXPECT_EQ(pixel(818, 2), background);
    EXPECT_EQ(pixel(2, 1058), background);
}

// At 200 % the page is 1632 × 2112 in a 630 × 315 box, which gives both bars enough range for the
// positions set below.
TEST_F(FilePreview, ScrollingNeverRedrawsThePage) {
    preview.SetZoomFactor(200);
    preview.BeginPreview();
    // A QPixmap's cache key changes when its contents are replaced or altered, so an equal key
    // after scrolling means the label still holds the same picture.
    const qint64 shown = preview.Picture()->pixmap().cacheKey();
    const std::size_t pages = pagesShown.size();
    box.verticalScrollBar()->setValue(400);
    box.horizontalScrollBar()->setValue(300);
    // Runs the pending events, so that a redraw put off until later would also be noticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(preview.Picture()->pixmap().cacheKey(), shown);
    EXPECT_EQ(pagesShown.size(), pages);
    // A redraw keeps where the user scrolled to.
    preview.RefreshPage();
    EXPECT_EQ(box.verticalScrollBar()->value(), 400);
    EXPECT_EQ(box.horizontalScrollBar()->value(), 300);
}

// Ending keeps the label and its pixmap, so the last page stays visible, but page commands no
// longer act: ShowPage(2) reports nothing.
TEST_F(FilePreview, SecondBeginDoesNothingAndEndKeepsThePicture) {
    preview.BeginPreview();
    preview.BeginPreview();
    EXPECT_THAT(pagesShown, ElementsAre(1));
    QLabel* picture = preview.Picture();
    preview.EndPreview();
    EXPECT_FALSE(preview.Previewing());
    EXPECT_EQ(preview.Picture(), picture);
    EXPECT_FALSE(picture->pixmap().isNull());
    preview.ShowPage(2);
    EXPECT_THAT(pagesShown, ElementsAre(1));
}

TEST_F(FilePreview, FailuresOfBeginAndTheFits) {
    TFilePreview idle;
    // Turns a call's outcome into text, so failure and success can both be compared as strings.
    const auto messageOf = [](auto&& call) {
        try {
            call();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    EXPECT_EQ(messageOf([&] { idle.BeginPreview(); }),
              "ScrollBox must be assigned for FilePreview component");
    EXPECT_EQ(messageOf([&] { (void)idle.FitWidthZoom(); }),
              "Invalid method call.  Vellumcrafter is not printing.");
    // A fit needs an open document to measure, so -1 fails on an idle preview, whereas a plain
    // percentage may be set before BeginPreview, as other tests here do.
    EXPECT_EQ(messageOf([&] { idle.SetZoomFactor(-1); }),
              "Invalid method call.  Vellumcrafter is not printing.");

    // The stream has content but no valid header, so the begin fails while reading it, and the
    // preview must not be left in the previewing state.
    platform::TMemoryStream notASnapshot(std::vector<std::uint8_t>(64, 0x41));
    TFilePreview bad;
    bad.SetScrollBox(&box);
    bad.SetStreamMode(snapshot::smUser);
    bad.AttachStream(&notASnapshot);
    EXPECT_EQ(messageOf([&] { bad.BeginPreview(); }),
              "Unexpected header code found in report file.");
    EXPECT_FALSE(bad.Previewing());
}

TEST_F(FilePreview, PageBitmapsAreBoundedInTotalAsWellAsPerSide) {
    // A page of 300 × 300 inches: 28,800 pixels a side at 100 %, within the side bound but 829
    // million pixels (3.3 GB); 17,280 a side at 60 %, still 299 million pixels.
    const auto bytes = testing_support::readFile(testing_support::sourceDir() /
                                                 "tests/fixtures/snapshots/page-300-inches.vfp");
    platform::TMemoryStream huge(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    TFilePreview large;
    large.SetScrollBox(&box);
    large.SetStreamMode(snapshot::smUser);
    large.AttachStream(&huge);
    const struct {
        double zoom;
        std::string failure;
    } zooms[] = {
        {100, "Page size out of range."}, {60, "Page size out of range."}, {10, "no failure"}};
    // The same preview runs through all three zooms, so the last one also shows that failed begins
    // do not block a later good one. At 10 % the page is 300 × 96 × 0.1 = 2880 pixels a side,
    // about 8.3 million in all.
    for (const auto& z : zooms) {
        SCOPED_TRACE(z.zoom);
        large.SetZoomFactor(z.zoom);
        EXPECT_EQ(testing_support::failureOf([&] { large.BeginPreview(); }), z.failure);
        EXPECT_EQ(large.Previewing(), z.failure == "no failure");
        if (large.Previewing()) {
            EXPECT_EQ(large.PageBitmap().size(), QSize(2880, 2880));
        }
        large.EndPreview();
    }
}

/// A blank page of `width` × `height` inches shown at `zoom` with a look.
struct BlankPageCase {
    const char* name;
    double width;
    double height;
    double zoom;
    // Pixels added to the width and the height, not scaled by the zoom.
    int shadow;
    TRulerType ruler;
    // One value for both grid directions. This and the next field have defaults, so the size table
    // can leave them out.
    double grid = 0;
    bool monochrome = false;
};

TEST_F(FilePreview, ThePageBitmapIsThePageAsEveryPageImageRoundsIt) {
    // The page takes the pixels snaptool render and the thumbnails give it at the same dpi and
    // zoom, the shadow and ruler bands come on top; a scaled screen gets that picture in its
    // own pixels, so the page stays on the same grid whatever the screen's scale.
    const BlankPageCase cases[] = {
        {"letter at 37 %", 8.5, 11, 37, 0, rtNone},
        {"legal across at 200 %", 14, 8.5, 200, 0, rtNone},
        {"letter at a fit's zoom, shadow and rulers", 8.5, 11, 74.75490196078431, 3, rtBothIn},
        {"odd sides at the least zoom", 3.3, 7.77, 10, 5, rtHorizCm},
        {"a hundredth of an inch: one pixel a side", 0.01, 0.01, 100, 0, rtNone},
        {"a hundredth of an inch beside the left ruler", 0.01, 0.02, 150, 4, rtVertIn},
    };
    for (const BlankPageCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::TMemoryStream page(blankPageSnapshot(c.width, c.height));
        TFilePreview sized;
        showInTheBox(sized, page, c.shadow);
        sized.RulerType = c.ruler;
        sized.SetZoomFactor(c.zoom);
        // A failed begin is recorded and the case skipped, so the remaining cases still run.
        EXPECT_EQ(testing_support::failureOf([&] { sized.BeginPreview(); }), "no failure");
        if (!sized.Previewing()) {
            continue;
        }
        // Only the page itself scales with the zoom; shadow and ruler bands are added afterwards
        // in whole pixels. At 96 dpi the legal page at 200 % has neither and takes 14 × 96 × 2 =
        // 2688 by 8.5 × 96 × 2 = 1632.
        const QSize shown(
            int(PagePixels(c.width, sized.ScreenXDPI(), c.zoom)) + c.shadow + LeftBand(c.ruler),
            int(PagePixels(c.height, sized.ScreenYDPI(), c.zoom)) + c.shadow + TopBand(c.ruler));
        EXPECT_EQ(sized.Picture()->size(), shown);
        const double scale = sized.ScreenScale();
        // The scale is applied to the finished total, not to its parts, and halves round to the
        // even number: 303 pixels at a scale of 1.5 give 454.5 and so 454.
        EXPECT_EQ(sized.PageBitmap().size(), QSize(int(std::nearbyint(shown.width() * scale)),
                                                   int(std::nearbyint(shown.height() * scale))));
        sized.EndPreview();
    }
}

TEST_F(FilePreview, ABlankPageIsItsDecorationScaledToTheScreen) {
    // Nothing is played over a blank page: its bitmap is the decoration drawn in the window's
    // pixels and scaled, nearest neighbour, to the screen's (run at scale 1 and at scale 2).
    const BlankPageCase cases[] = {
        {"letter at 37 %", 8.5, 11, 37, 0, rtNone, 0, false},
        {"letter at a fit's zoom, shadow and rulers", 8.5, 11, 74.75490196078431, 3, rtBothIn, 0,
         false},
        {"legal across, deep shadow, top ruler", 14, 8.5, 55, 7, rtHorizCm, 0, false},
        {"left ruler and a grid", 3.3, 7.77, 80, 2, rtVertIn, 0.5, false},
        {"monochrome with both rulers", 8.5, 11, 25, 0, rtBothCm, 0, true},
        {"one pixel a side", 0.01, 0.01, 100, 0, rtNone, 0, false},
    };
    for (const BlankPageCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::TMemoryStream page(blankPageSnapshot(c.width, c.height));
        TFilePreview blank;
        showInTheBox(blank, page, c.shadow);
        blank.SetMonochrome(c.monochrome);
        blank.RulerType = c.ruler;
        blank.GridPen = platform::gdi::Pen{platform::gdi::psSolid, platform::gdi::pmCopy, 1,
                                           platform::gdi::rgb(0, 0, 255)};
        blank.GridHoriz = c.grid;
        blank.GridVert = c.grid;
        blank.SetZoomFactor(c.zoom);
        blank.BeginPreview();
        ASSERT_TRUE(blank.Previewing());

        TDecoration d;
        // The size is taken from the preview itself, so this test judges only the contents; the
        // sizes are checked in the test before it.
        const QSize shown = blank.Picture()->size();
        d.width = shown.width();
        d.height = shown.height();
        d.shadowDepth = c.shadow;
        d.ruler = c.ruler;
        const QColor background = box.viewport()->palette().color(box.viewport()->backgroundRole());
        d.background =
            platform::gdi::rgb(std::uint8_t(background.red()), std::uint8_t(background.green()),
                               std::uint8_t(background.blue()));
        d.pageWidth = c.width;
        d.pageHeight = c.height;
        d.labelDpi = blank.ScreenYDPI();
        QImage expected(d.width, d.height, QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            // The surface paints into `expected`, so it lives in a block of its own that ends
            // before the image is scaled and reassigned.
            platform::gdi::RasterSurface surface(expected, blank.ScreenXDPI(), blank.ScreenYDPI());
            DrawPageDecoration(surface, d);
            // The grid comes after the decoration, so its lines lie over the white page.
            DrawGrid(surface, d,
                     TGrid{blank.GridPen, c.grid, c.grid, double(blank.ScreenXDPI()),
                           double(blank.ScreenYDPI()), c.zoom});
        }
        const double scale = blank.ScreenScale();
        // Fast transformation copies the nearest pixel. Smooth scaling would blend colours along
        // the edges, and those pixels would count as differences.
        expected = expected.scaled(RoundEven(d.width * scale), RoundEven(d.height * scale),
                                   Qt::IgnoreAspectRatio, Qt::FastTransformation);
        // Thresholding follows the scaling and turns each pixel black or white without a dither
        // pattern. Converting back to RGB32 gives the image the format it had before.
        if (c.monochrome) {
            expected = expected.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                           .convertToFormat(QImage::Format_RGB32);
        }
        const QImage actual = blank.PageBitmap();
        ASSERT_EQ(actual.size(), expected.size());
        // Counting first gives one failure with the number of wrong pixels instead of a message
        // for each of them.
        int differing = 0;
        for (int y = 0; y < actual.height(); ++y) {
            for (int x = 0; x < actual.width(); ++x) {
                differing += actual.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0);
        blank.EndPreview();
    }
}

// BeginPreview only throws; runEventHandler catches the exception and shows it as a box. The
// first, direct call must therefore leave the list of boxes empty, and the second must add exactly
// one.
TEST_F(FilePreview, MissingFileFailsToTheHandlerThatShowsItsBox) {
    TFilePreview missing;
    missing.SetScrollBox(&box);
    missing.SetStreamMode(snapshot::smFile);
    missing.SetFileName("/nonexistent/A1.VFP");
    EXPECT_THROW(missing.BeginPreview(), snapshot::EInputStreamError);
    EXPECT_FALSE(missing.Previewing());
    EXPECT_TRUE(boxes.shown.empty()) << "the control leaves the box to its host";
    // As the window's handlers begin it.
    platform::runEventHandler([&] { missing.BeginPreview(); });
    EXPECT_FALSE(missing.Previewing());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Error initializing input stream \"/nonexistent/A1.VFP\"");
}

// Whichever setting is in effect first wins, and the other is refused with a box. With depth 3
// monochrome stays off; after depth 0 it is accepted silently; depth 4 is then refused and the
// depth stays 0. Four attempts thus leave two boxes.
TEST_F(FilePreview, MonochromeAndShadowsExcludeEachOther) {
    preview.SetShadowDepth(3);
    preview.SetMonochrome(true);
    EXPECT_FALSE(preview.Monochrome());
    preview.SetShadowDepth(0);
    preview.SetMonochrome(true);
    preview.SetShadowDepth(4);
    EXPECT_EQ(preview.ShadowDepth(), 0);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text,
              "Monochrome not allowed while shadows are in effect.\rChange ShadowDepth to 0 first");
    EXPECT_EQ(boxes.shown[1].text,
              "Shadows not allowed while monochrome in effect.\rChange Monochrome to false first");

    // Rulers bring lines and labels into the bitmap, which must come out in pure black and white
    // as well.
    preview.RulerType = rtBothIn;
    preview.BeginPreview();
    const QImage& page = preview.PageBitmap();
    // Testing every seventh pixel each way reads about one in 49, which keeps the loop short while
    // still crossing the rulers and the page.
    for (int y = 0; y < page.height(); y += 7) {
        for (int x = 0; x < page.width(); x += 7) {
            ASSERT_TRUE(pixel(x, y) == kBlack || pixel(x, y) == kWhite) << x << "," << y;
        }
    }
}

} // namespace
