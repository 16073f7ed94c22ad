// Shows Snapview's window on the X display at the scale the environment gives
// (QT_SCALE_FACTOR) and keeps what the screen shows of it, in the screen's pixels:
//
//   snapview_screen_dump FILE ZOOM WIDTH HEIGHT OUTDIR
//
// opens FILE in a window of WIDTH x HEIGHT window pixels at ZOOM percent and writes
// OUTDIR/page.png (the part of the page the view shows, from its top left corner) and
// OUTDIR/zoom-label.png (the information bar's "Zoom %" label). Exit status 0 when both are
// written.
#include "platform/core/MessageBox.h"
#include "platform/gdi/QtFont.h"
#include "previewer/Mtprev.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fputs("usage: snapview_screen_dump FILE ZOOM WIDTH HEIGHT OUTDIR\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    platform::setApplicationTitle("ValMor File Previewer");
    platform::gdi::registerPlatformFamily("MS Sans Serif");
    const QString outDir = QString::fromLocal8Bit(argv[5]);

    previewer::TForm_MTPrev form({QString::fromLocal8Bit(argv[1])});
    form.show();
    if (!QTest::qWaitFor([&] { return form.FormShown(); }, 10000) ||
        !form.FilePreview1.Previewing()) {
        std::fputs("the document was not shown\n", stderr);
        return 1;
    }
    // No window manager maximizes the window; it takes the size asked for.
    form.setWindowState(Qt::WindowNoState);
    form.move(0, 0);
    form.resize(QString::fromLocal8Bit(argv[3]).toInt(), QString::fromLocal8Bit(argv[4]).toInt());
    form.FilePreview1.SetZoomFactor(QString::fromLocal8Bit(argv[2]).toDouble());
    form.ScrollBox1->horizontalScrollBar()->setValue(0);
    form.ScrollBox1->verticalScrollBar()->setValue(0);
    // Time for the X server to show what the window painted.
    QTest::qWait(500);

    QScreen* screen = form.screen();
    const QPixmap shot = screen->grabWindow(form.winId());
    const qreal ratio = shot.devicePixelRatio();
    const auto inScreenPixels = [&](const QWidget* widget, QRect area) {
        const QPoint origin = widget->mapTo(&form, area.topLeft());
        return shot.copy(QRectF(QPointF(origin) * ratio, QSizeF(area.size()) * ratio).toRect())
            .toImage();
    };
    const QWidget* viewport = form.ScrollBox1->viewport();
    const QRect pageShown = QRect(form.FilePreview1.Picture()->mapTo(viewport, QPoint(0, 0)),
                                  form.FilePreview1.Picture()->size())
                                .intersected(viewport->rect());
    const bool written =
        inScreenPixels(viewport, pageShown).save(outDir + QStringLiteral("/page.png")) &&
        inScreenPixels(form.Label1, form.Label1->rect())
            .save(outDir + QStringLiteral("/zoom-label.png"));
    std::printf("scale %g, page bitmap %dx%d\n", ratio, form.FilePreview1.PageBitmap().width(),
                form.FilePreview1.PageBitmap().height());
    return written ? 0 : 1;
}
