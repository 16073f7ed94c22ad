/*
 * Checks the timer's start, stop and interval rules against real time. Ticks arrive only while a
 * test waits in Qt's event loop, so the code between waits sees a steady count. Waits for ticks
 * have a generous limit, while short fixed waits show that no more ticks come.
 */
#include "platform/tray/SimpleTimer.h"

#include "tests/platform/tray/QtApp.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using platform::TSimpleTimer;

class SimpleTimerTest : public tray_tests::QtTest {
protected:
};

TEST_F(SimpleTimerTest, TicksRepeatedlyUntilStopped) {
    int ticks = 0;
    TSimpleTimer timer(5, [&] { ++ticks; });
    EXPECT_FALSE(timer.Enabled());
    timer.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 5000));
    EXPECT_TRUE(timer.Enabled());
    timer.Stop();
    const int stoppedAt = ticks;
    // Six intervals long, so a timer still running would show.
    QTest::qWait(30);
    EXPECT_EQ(ticks, stoppedAt);
    EXPECT_EQ(timer.remainingTime(), -1);
}

TEST_F(SimpleTimerTest, HandlerMayStopTheTimer) {
    int ticks = 0;
    TSimpleTimer timer(5);
    // Set after construction because the handler refers to the timer itself.
    timer.OnTimer = [&] {
        ++ticks;
        timer.Stop();
    };
    timer.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks == 1; }, 5000));
    QTest::qWait(30);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer.Enabled());
}

TEST_F(SimpleTimerTest, StartAndIntervalRules) {
    TSimpleTimer timer(0);
    timer.Start();
    EXPECT_FALSE(timer.Enabled()) << "interval 0 never runs";

    timer.setInterval(60000);
    EXPECT_FALSE(timer.Enabled()) << "setting an interval does not start";
    timer.Start();
    EXPECT_TRUE(timer.Enabled());

    timer.setInterval(300000);
    // The old countdown had at most 60000 ms left, so more than 240000 proves a restart.
    EXPECT_GT(timer.remainingTime(), 240000) << "a new interval restarts the countdown";

    timer.setInterval(0);
    EXPECT_FALSE(timer.Enabled()) << "interval 0 stops a running timer";
}

TEST_F(SimpleTimerTest, StartRestartsTheCountdown) {
    int ticks = 0;
    TSimpleTimer timer(200, [&] { ++ticks; });
    timer.Start();
    QTest::qWait(120);
    timer.Start();
    // Without the restart about 80 of the 200 ms would be left.
    EXPECT_GT(timer.remainingTime(), 150);
    EXPECT_EQ(ticks, 0);
}

TEST_F(SimpleTimerTest, IntervalsBeyondThirtyTwoBitsAreKept) {
    // Above 2^32 = 4294967296; cut to 32 bits it would become 1704972704. The 64-bit factor keeps
    // the product itself from overflowing.
    const std::int64_t longest = std::int64_t{99999} * 60000; // 5999940000 ms
    TSimpleTimer timer(longest);
    timer.Start();
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), longest);
    EXPECT_GT(timer.remainingTime(), longest - 1000);
    EXPECT_LE(timer.remainingTime(), longest);
}

} // namespace
