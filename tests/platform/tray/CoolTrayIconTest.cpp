/*
 * Drives a tray icon through its setters and reads the result back from its getters, so no visible
 * notification area is needed. Picture lists are filled with plain colours, and the red value of
 * the current icon tells which picture was chosen. Cycling depends on timer events, which run only
 * while a test waits in Qt's event loop; the other checks follow directly on the call they
 * examine. The tests share no icon, since GoogleTest makes a new fixture object for each.
 */
#include "platform/tray/CoolTrayIcon.h"

#include "platform/tray/ImageList.h"
#include "tests/platform/tray/QtApp.h"

#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using platform::TBalloonIcon;
using platform::TCoolTrayIcon;
using platform::TImageList;

// Pictures told apart by their colour.
TImageList coloured(int count) {
    std::vector<QIcon> pictures;
    for (int i = 0; i < count; ++i) {
        QPixmap pixmap(16, 16);
        // Picture i gets red 20 * i, so picture 3 reads back as 60. Red ends at 255, which limits
        // `count` to 13.
        pixmap.fill(QColor(i * 20, 0, 0));
        pictures.emplace_back(pixmap);
    }
    return TImageList(std::move(pictures));
}

int redOf(const QIcon& icon) {
    // Samples the middle of the picture, away from its edges.
    return icon.pixmap(16, 16).toImage().pixelColor(8, 8).red();
}

class TrayIconTest : public tray_tests::QtTest {
protected:
    // The lists come before the icon because the icon is given their addresses: members are
    // destroyed in reverse order, so the lists outlive it.
    TImageList three = coloured(3);
    TImageList five = coloured(5);
    TCoolTrayIcon icon;
};

TEST_F(TrayIconTest, IconListAndIndexChooseThePicture) {
    EXPECT_TRUE(icon.currentIcon().isNull());
    icon.setIconList(&five);
    icon.setIconIndex(3);
    EXPECT_EQ(icon.IconIndex(), 3);
    EXPECT_EQ(redOf(icon.currentIcon()), 60);

    // An index outside 0 to 4 is ignored, neither clamped nor wrapped, so 3 stays.
    for (const int outside : {-1, 5, 99}) {
        icon.setIconIndex(outside);
        EXPECT_EQ(icon.IconIndex(), 3) << outside;
    }
    // Changing the list goes back to picture 0; the old index 3 would lie outside a list of three.
    icon.setIconList(&three);
    EXPECT_EQ(icon.IconIndex(), 0);
    EXPECT_EQ(redOf(icon.currentIcon()), 0);
}

TEST_F(TrayIconTest, CyclingStepsThroughTheListAndWrapsAround) {
    icon.setIconList(&three);
    icon.setIconIndex(2);
    icon.setCycleInterval(5);
    EXPECT_FALSE(icon.animating());
    icon.setCycleIcons(true);
    EXPECT_TRUE(icon.animating());
    // Switching on starts from picture 0 at once, before a tick, although index 2 was set.
    EXPECT_EQ(icon.IconIndex(), 0);

    std::vector<int> seen{icon.IconIndex()};
    while (seen.size() < 7) {
        const int before = icon.IconIndex();
        // Waiting runs the event loop that delivers the ticks. The limit of 5000 ms turns a
        // stalled cycle into a failure instead of a hang.
        ASSERT_TRUE(QTest::qWaitFor([&] { return icon.IconIndex() != before; }, 5000));
        seen.push_back(icon.IconIndex());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));

    icon.setCycleIcons(false);
    EXPECT_FALSE(icon.animating());
}

TEST_F(TrayIconTest, FrameTimeAndSwitchingOnRestartFromPictureZero) {
    icon.setIconList(&five);
    icon.setCycleInterval(250);
    icon.setCycleIcons(true);
    struct Step {
        const char* what;
        std::function<void()> act;
        int interval;
        bool animating;
    };
    // The steps run in order on one icon and build on each other: the second is a repeat only
    // because the first has already set 1000.
    const Step steps[] = {
        {"new frame time", [&] { icon.setCycleInterval(1000); }, 1000, true},
        {"same frame time", [&] { icon.setCycleInterval(1000); }, 1000, true},
        {"switched on again", [&] { icon.setCycleIcons(true); }, 1000, true},
        {"frame time 0 holds", [&] { icon.setCycleInterval(0); }, 0, false},
    };
    for (const Step& step : steps) {
        // Moves off picture 0 so that a restart shows: 0 afterwards means restarted, 4 means left
        // alone.
        icon.setIconIndex(4);
        step.act();
        EXPECT_EQ(icon.CycleInterval(), step.interval) << step.what;
        EXPECT_EQ(icon.animating(), step.animating) << step.what;
        // The expectation hangs on this text, so renaming the step means changing it here too.
        const bool restarts = std::string(step.what) != "same frame time";
        EXPECT_EQ(icon.IconIndex(), restarts ? 0 : 4) << step.what;
    }

    // A frame time changed while not cycling only takes effect when cycling starts.
    icon.setCycleIcons(false);
    icon.setIconIndex(4);
    icon.setCycleInterval(250);
    EXPECT_EQ(icon.IconIndex(), 4);
    EXPECT_FALSE(icon.animating());
}

TEST_F(TrayIconTest, HintAndBalloonKeepWhatTheDesktopWouldShow) {
    icon.setHint("Adjustrack Check Claims Utility");
    EXPECT_EQ(icon.Hint(), "Adjustrack Check Claims Utility");
    // Hints are cut to 127 characters: 200 go in, 127 come back.
    icon.setHint(QString(200, QChar(u'h')));
    EXPECT_EQ(icon.Hint(), QString(127, QChar(u'h')));

    EXPECT_FALSE(icon.balloon().visible);
    icon.showBalloon("Title", "You have 2 New Claims on Adjustrack!", TBalloonIcon::biInformation,
                     10);
    EXPECT_TRUE(icon.balloon().visible);
    EXPECT_EQ(icon.balloon().title, "Title");
    EXPECT_EQ(icon.balloon().text, "You have 2 New Claims on Adjustrack!");
    EXPECT_EQ(icon.balloon().icon, TBalloonIcon::biInformation);
    EXPECT_EQ(icon.balloon().timeoutSeconds, 10);

    // Both texts are over their limits, 63 for the title and 255 for the body, and are cut rather
    // than refused.
    icon.showBalloon(QString(70, QChar(u't')), QString(300, QChar(u'x')), TBalloonIcon::biWarning,
                     5);
    EXPECT_EQ(icon.balloon().title, QString(63, QChar(u't')));
    EXPECT_EQ(icon.balloon().text, QString(255, QChar(u'x')));
    EXPECT_EQ(icon.balloon().icon, TBalloonIcon::biWarning);

    icon.hideBalloon();
    EXPECT_FALSE(icon.balloon().visible);
    // Hiding a balloon that is already hidden must change nothing.
    icon.hideBalloon();
    EXPECT_FALSE(icon.balloon().visible);
}

TEST_F(TrayIconTest, VisibilityAndMenuAreKeptWithoutANotificationArea) {
    QMenu menu;
    icon.setIconList(&three);
    icon.setPopupMenu(&menu);
    icon.setIconVisible(true);
    EXPECT_TRUE(icon.IconVisible());
    EXPECT_EQ(icon.PopupMenu(), &menu);
    // Nothing is checked after these two calls; they must merely return while the icon is set
    // visible.
    icon.showBalloon("t", "x", TBalloonIcon::biInformation, 10);
    icon.hideBalloon();
    icon.setIconVisible(false);
    EXPECT_FALSE(icon.IconVisible());
}

} // namespace
