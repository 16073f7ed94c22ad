// The window moved between two screens of different scale (an offscreen display of two
// screens, the right one scaled by 2): the page is drawn again in the new screen's pixels, and
// the information bar's face follows.
#include "platform/widgets/ScreenFont.h"
#include "tests/previewer/MainWindowFixture.h"

#include <QScreen>
#include <QWindow>

#include <cmath>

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

} // namespace
} // namespace previewer_tests
