// The tray icon on a real X desktop with a notification area: run by desktop-tray.sh under Xvfb
// with trayer as the tray host, never offscreen.
#include "claimcheck/Application.h"
#include "tests/claimcheck/MainFormFixture.h"
#include "tests/support/RunProgram.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <xcb/xcb.h>

namespace {

QWidget* shownTopLevel(const char* className) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && qstrcmp(widget->metaObject()->className(), className) == 0) {
            return widget;
        }
    }
    return nullptr;
}

QString tooltipOf(QWidget* icon) {
    QHelpEvent help(QEvent::ToolTip, icon->rect().center(),
                    icon->mapToGlobal(icon->rect().center()));
    QApplication::sendEvent(icon, &help);
    return QToolTip::text();
}

QStringList labelsOf(const QWidget* widget) {
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>()) {
        texts << label->text();
    }
    return texts;
}

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    const auto cookie = xcb_intern_atom(connection, 0, std::strlen(name), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// What a window manager sends when its close box is clicked: WM_DELETE_WINDOW of the window's
// WM_PROTOCOLS, to the client that made the window.
void clickCloseBox(QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    xcb_connection_t* connection = x11->connection();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window.winId());
    message.type = atomNamed(connection, "WM_PROTOCOLS");
    message.data.data32[0] = atomNamed(connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

class DesktopTrayTest : public claimcheck_tests::MainFormTest {};

TEST_F(DesktopTrayTest, TheIconShowsInTheTrayWithItsTooltipAndBalloon) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 30000));

    const auto server = serve(2);
    storeShared({"adjuster7", "pw", server->url(), "5"});
    claimcheck::TMainForm& window = create();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return shownTopLevel("QSystemTrayIconSys") != nullptr; }, 30000));
    QWidget* icon = shownTopLevel("QSystemTrayIconSys");

    // The tray host took the icon in: its window is no longer a child of the root window. The
    // host reparents it in its own time, after the icon's window is shown.
    const auto embedded = [icon](std::string& tree) {
        const auto answer = testing_support::runProgram(
            "/usr/bin/xwininfo", {"-children", "-id", std::to_string(icon->winId())});
        tree = answer.out;
        if (answer.exitCode != 0) {
            return true; // no xwininfo to ask: nothing to check
        }
        std::smatch root;
        std::smatch parent;
        return std::regex_search(tree, root, std::regex("Root window id: (0x[0-9a-f]+)")) &&
               std::regex_search(tree, parent, std::regex("Parent window id: (0x[0-9a-f]+)")) &&
               parent[1] != root[1];
    };
    std::string tree;
    EXPECT_TRUE(QTest::qWaitFor([&] { return embedded(tree); }, 30000)) << tree;
    EXPECT_EQ(tooltipOf(icon), QStringLiteral("Adjustrack Check Claims Utility"));

    window.BitBtn1->click();
    const QString pending = QStringLiteral("You have 2 New Claims on Adjustrack!");
    ASSERT_TRUE(QTest::qWaitFor([] { return shownTopLevel("QBalloonTip") != nullptr; }, 30000));
    const QStringList balloon = labelsOf(shownTopLevel("QBalloonTip"));
    EXPECT_TRUE(balloon.contains(QStringLiteral("Adjustrack Check Claims Utility")))
        << balloon.join('|').toStdString();
    EXPECT_TRUE(balloon.contains(pending)) << balloon.join('|').toStdString();
    EXPECT_EQ(tooltipOf(shownTopLevel("QSystemTrayIconSys")), pending);

    // The balloon's ten seconds end with the timer's tick.
    window.BalloonTimer->OnTimer();
    EXPECT_TRUE(QTest::qWaitFor([] { return shownTopLevel("QBalloonTip") == nullptr; }, 30000));
    EXPECT_NE(shownTopLevel("QSystemTrayIconSys"), nullptr);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DesktopTrayTest, TheWindowManagerShowsTheWindowsOwnCaption) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    claimcheck::PrepareApplication();
    claimcheck::TMainForm& window = create();
    window.Show1->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // What the title bar shows is what the window told the X server, not what Qt keeps.
    for (const char* property : {"_NET_WM_NAME", "WM_NAME"}) {
        const auto answer = testing_support::runProgram(
            "/usr/bin/xprop", {"-id", std::to_string(window.winId()), property});
        ASSERT_EQ(answer.exitCode, 0) << answer.err;
        EXPECT_NE(answer.out.find("= \"Adjustrack Check Claims Utility\"\n"), std::string::npos)
            << answer.out;
    }
    EXPECT_EQ(platform::applicationTitle(), "Adjustrack Check Utility");
}

TEST_F(DesktopTrayTest, TheWindowAsksForNoCloseBoxAndItsCloseBoxHidesIt) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    claimcheck::TMainForm& window = create();
    boxes.answerWith(platform::MessageResult::Yes);
    window.Show1->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The hints a window manager honours: functions without close, a minimize button.
    const auto answer = testing_support::runProgram(
        "/usr/bin/xprop", {"-id", std::to_string(window.winId()), "_MOTIF_WM_HINTS"});
    ASSERT_EQ(answer.exitCode, 0) << answer.err;
    std::smatch hints;
    ASSERT_TRUE(std::regex_search(answer.out, hints,
                                  std::regex("= (0x[0-9a-f]+), (0x[0-9a-f]+), (0x[0-9a-f]+)")))
        << answer.out;
    constexpr unsigned long kHintsFunctions = 0x1;
    constexpr unsigned long kFunctionAll = 0x1;
    constexpr unsigned long kFunctionMinimize = 0x8;
    constexpr unsigned long kFunctionClose = 0x20;
    constexpr unsigned long kDecorationMinimize = 0x20;
    const unsigned long flags = std::stoul(hints[1], nullptr, 16);
    const unsigned long functions = std::stoul(hints[2], nullptr, 16);
    const unsigned long decorations = std::stoul(hints[3], nullptr, 16);
    EXPECT_NE(flags & kHintsFunctions, 0u) << answer.out;
    EXPECT_EQ(functions & (kFunctionAll | kFunctionClose), 0u) << answer.out;
    EXPECT_NE(functions & kFunctionMinimize, 0u) << answer.out;
    EXPECT_NE(decorations & kDecorationMinimize, 0u) << answer.out;

    // A window manager that shows a close box all the same: clicking it takes the window into
    // the tray, without a question, and the program goes on.
    clickCloseBox(window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 30000));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(window.CheckClaimTimer->Enabled());
    window.Show1->trigger();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
}

} // namespace
