// Snapview on a scaled screen: the same window shown at scale 1 and at scale 2 (QT_SCALE_FACTOR)
// on a real X display (desktop-run.sh gives it one), each kept by snapview_screen_dump as the
// screen shows it.
#include "snapshot/RPFiler.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

/// A page of small text and hairlines: what a blown-up bitmap blurs first.
void writeFinePrint(const std::filesystem::path& path) {
    snapshot::TReportFiler writer;
    writer.SetFileName(path);
    writer.SetTitle("Fine print");
    writer.BeginDoc();
    writer.SetFontName("Arial");
    writer.SetFontSize(8);
    for (int line = 0; line < 12; ++line) {
        writer.GotoXY(0.4, 0.4 + line * 0.2);
        writer.TextFromLeft("Claim 2024-117: the quick brown fox jumps over the lazy dog", 0.4);
    }
    for (int line = 0; line < 10; ++line) {
        const double x = 0.4 + line * 0.07;
        writer.MoveTo(x, 3.0);
        writer.LineTo(x + 2.5, 3.6);
    }
    writer.EndDoc();
}

struct Shot {
    QImage page;
    QImage zoomLabel;
};

/// Snapview's window at `scale` with the page at `zoom`, `size` window pixels large.
Shot shoot(const std::filesystem::path& file, const char* scale, double zoom, QSize size,
           const testing_support::TempDir& dir) {
    const std::filesystem::path out = dir / (std::string("scale-") + scale);
    std::filesystem::create_directories(out);
    const testing_support::ProgramResult run = testing_support::runProgram(
        "/usr/bin/env", {std::string("QT_SCALE_FACTOR=") + scale, SCREEN_DUMP_PATH, file.string(),
                         std::to_string(zoom), std::to_string(size.width()),
                         std::to_string(size.height()), out.string()});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    return {QImage(QString::fromStdString((out / "page.png").string())),
            QImage(QString::fromStdString((out / "zoom-label.png").string()))};
}

/// The box around the pixels of `image` that are clearly darker than its background.
QRect inkBox(const QImage& image) {
    const int background = qGray(image.pixel(0, 0));
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < background - 80) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

class HiDpi : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no X display";
        }
        writeFinePrint(file);
    }

    testing_support::TempDir dir;
    std::filesystem::path file = dir / "fine.VFP";
};

TEST_F(HiDpi, ThePageOnAScaledScreenIsTheSameAsAtScaleOneWithTheZoomScaled) {
    struct Case {
        const char* scale;
        double zoom;
        /// The zoom at scale 1 that gives the page as many screen pixels.
        double zoomAtOne;
        /// The window in window pixels, about as large as the screen allows.
        QSize window;
    };
    const Case cases[] = {
        {"2", 50, 100, {638, 480}}, {"1.5", 100, 150, {840, 660}}, {"1.25", 80, 100, {1000, 780}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        const Shot one = shoot(file, "1", c.zoomAtOne, {1270, 990}, dir);
        const Shot scaled = shoot(file, c.scale, c.zoom, c.window, dir);
        ASSERT_FALSE(one.page.isNull());
        ASSERT_FALSE(scaled.page.isNull());
        // The scaled view shows less of the page; where both show it, the screens' pixels are
        // those of one drawing. The frame, one window pixel wide, is left out.
        const QRect common = QRect(QPoint(0, 0), one.page.size().boundedTo(scaled.page.size()))
                                 .adjusted(2, 2, -2, -2);
        ASSERT_GT(common.width(), 700);
        ASSERT_GT(common.height(), 500);
        int worst = 0;
        QPoint where;
        for (int y = common.top(); y <= common.bottom(); ++y) {
            for (int x = common.left(); x <= common.right(); ++x) {
                const QRgb a = one.page.pixel(x, y);
                const QRgb b = scaled.page.pixel(x, y);
                const int difference =
                    std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
                if (difference > worst) {
                    worst = difference;
                    where = QPoint(x, y);
                }
            }
        }
        if (const char* keep = std::getenv("SNAPVIEW_KEEP_SHOTS")) {
            const QString prefix = QString::fromLocal8Bit(keep) + "/page-scale" + c.scale;
            one.page.save(prefix + "-reference.png");
            scaled.page.save(prefix + ".png");
        }
        EXPECT_LE(worst, 8) << "at " << where.x() << "," << where.y();
        // And the page is really there: the text has ink.
        EXPECT_GT(inkBox(scaled.page.copy(common)).width(), 250);
    }
}

TEST_F(HiDpi, InformationBarTextGrowsWithTheScaleWithoutGaps) {
    const Shot one = shoot(file, "1", 100, {638, 480}, dir);
    const Shot two = shoot(file, "2", 100, {638, 480}, dir);
    const QRect inkOne = inkBox(one.zoomLabel);
    const QRect inkTwo = inkBox(two.zoomLabel);
    ASSERT_FALSE(inkOne.isEmpty());
    ASSERT_FALSE(inkTwo.isEmpty());
    // Text drawn at the scaled size is about twice as wide and twice as high; letters set apart
    // at their unscaled size are as wide but only as high as before.
    EXPECT_NEAR(double(inkTwo.width()) / inkOne.width(), 2.0, 0.35)
        << inkOne.width() << " and " << inkTwo.width();
    EXPECT_NEAR(double(inkTwo.height()) / inkOne.height(), 2.0, 0.35)
        << inkOne.height() << " and " << inkTwo.height();
}

} // namespace
