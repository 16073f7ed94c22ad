// The window moved between two screens of different scale (an offscreen display of two
// screens, the right one scaled by 2): the page is drawn again in the new screen's pixels, and
// the information bar's face follows.
#include "platform/widgets/ScreenFont.h"
#include "previewer/ContinuousView.h"
#include "tests/previewer/MainWindowFixture.h"

#include <QScreen>
#include <QWindow>

#include <cmath>
#include <vector>

namespace previewer_tests {
namespace {

// Before the application is made: two screens side by side, the right one scaled by 2.
const bool twoScreens = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TWO_SCREENS_CONFIG);
    qputenv("QT_SCREEN_SCALE_FACTORS", "left=1;right=2");
    return true;
}();

TEST_F(MainWindowTest, MovedToAScreenOfAnotherScaleThePageIsDrawnForIt) {
    ASSERT_TRUE(twoScreens);
    start({snapshotFile("moved.VFP", 2)});
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    ASSERT_EQ(screens[0]->devicePixelRatio(), 1);
    ASSERT_EQ(screens[1]->devicePixelRatio(), 2);
    form->setWindowState(Qt::WindowNoState);
    form->FilePreview1.SetZoomFactor(50);
    for (QScreen* screen : {screens[1], screens[0], screens[1]}) {
        SCOPED_TRACE(screen->name().toStdString());
        form->move(screen->geometry().topLeft() + QPoint(20, 20));
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->screen() == screen; }, 5000));
        QCoreApplication::processEvents();
        const double scale = screen->devicePixelRatio();
        EXPECT_EQ(form->FilePreview1.PageBitmapScale(), scale);
        EXPECT_EQ(form->FilePreview1.PageBitmap().width(), std::lround(408 * scale));
        EXPECT_EQ(form->FilePreview1.Picture()->width(), 408);
        EXPECT_EQ(form->Label1->font().family(),
                  platform::fontForScale(QFont(QStringLiteral("MS Sans Serif")), scale).family());
    }
    EXPECT_EQ(form->PageLabel->text(), "Page 1 of 2");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainWindowTest, OnAScaledScreenContinuousPagesShowThePreviewsOwnPictureFirst) {
    ASSERT_TRUE(twoScreens);
    start({snapshotFile("first.VFP", 3)});
    QScreen* scaled = QGuiApplication::screens().value(1);
    ASSERT_NE(scaled, nullptr);
    form->setWindowState(Qt::WindowNoState);
    form->move(scaled->geometry().topLeft() + QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->screen() == scaled; }, 5000));
    form->setContinuousPages(true);
    // Pages higher than the view: only the first one shows.
    form->FilePreview1.SetZoomFactor(200);
    form->OpenDocument(snapshotFile("next.VFP", 3));
    const previewer::TContinuousView& view = *form->ContinuousView;
    const int playedBefore = view.pagesPlayed();
    form->ContinuousView->viewport()->repaint();
    // The page the preview drew in the screen's pixels serves the first screen as it is.
    EXPECT_EQ(view.keptPages(), std::vector<int>{1});
    EXPECT_EQ(view.pagesPlayed(), playedBefore);
    EXPECT_EQ(form->FilePreview1.PageBitmapScale(), 2);
}

} // namespace
} // namespace previewer_tests
