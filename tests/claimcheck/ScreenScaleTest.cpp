// The check utility's window on an offscreen display of two screens, the right one scaled by 2:
// its bold captions stay bold on both, and follow the window from one screen to the other.
#include "claimcheck/Application.h"
#include "tests/claimcheck/CaptionInk.h"
#include "tests/claimcheck/MainFormFixture.h"

#include <QAction>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Before the application is made: two screens side by side, the right one scaled by 2.
const bool twoScreens = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TWO_SCREENS_CONFIG);
    qputenv("QT_SCREEN_SCALE_FACTORS", "left=1;right=2");
    return true;
}();

class ScreenScaleTest : public claimcheck_tests::MainFormTest {};

TEST_F(ScreenScaleTest, TheBoldCaptionsStayBoldOnEveryScreen) {
    ASSERT_TRUE(twoScreens);
    // The faces the program registers at its start, as it registers them.
    claimcheck::PrepareApplication();
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    ASSERT_EQ(screens[0]->devicePixelRatio(), 1);
    ASSERT_EQ(screens[1]->devicePixelRatio(), 2);
    claimcheck::TMainForm& window = create();
    window.Show1->trigger();

    for (QScreen* screen : {screens[1], screens[0], screens[1]}) {
        SCOPED_TRACE(screen->name().toStdString());
        window.move(screen->geometry().topLeft() + QPoint(20, 20));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.screen() == screen; }, 5000));
        QCoreApplication::processEvents();
        ASSERT_EQ(window.devicePixelRatioF(), screen->devicePixelRatio());
        for (const auto& ink : claimcheck_tests::captionInk(window)) {
            SCOPED_TRACE(ink.caption);
            EXPECT_GT(ink.regular, 0.0);
            EXPECT_GE(ink.bold, claimcheck_tests::kBoldInkFactor * ink.regular)
                << "bold " << ink.bold << ", regular " << ink.regular;
        }
        if (screen->devicePixelRatio() == 1) {
            // Where the laid-out face draws its bold, it stays.
            EXPECT_EQ(window.Label1->font().family(), QStringLiteral("Tahoma"));
            EXPECT_EQ(window.BitBtn1->font().family(), QStringLiteral("Tahoma"));
        }
        EXPECT_EQ(window.Label5->font().pixelSize(), 16);
        EXPECT_EQ(window.font().family(), QStringLiteral("Tahoma"));
    }
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
