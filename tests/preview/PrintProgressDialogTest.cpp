// The print progress window's caption, on a screen of scale 1 and (the same test run again, see
// CMakeLists.txt) of scale 2.
#include "preview/PrintProgressDialog.h"

#include "platform/core/MessageBox.h"
#include "tests/platform/tray/QtApp.h"

#include <QApplication>
#include <QFontMetrics>
#include <QProgressDialog>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

using preview::TPrintProgressDialog;

class PrintProgressWindow : public tray_tests::QtTest {
protected:
    PrintProgressWindow() { platform::setApplicationTitle("ValMor File Previewer"); }
    ~PrintProgressWindow() override { platform::setApplicationTitle(previousTitle_); }
    PrintProgressWindow(const PrintProgressWindow&) = delete;
    PrintProgressWindow& operator=(const PrintProgressWindow&) = delete;

private:
    std::string previousTitle_ = platform::applicationTitle();
};

/// The caption as a title bar of `window`'s width shows it, beside every button the style has,
/// in the bold title font window managers commonly use.
QString captionShown(const QWidget& window) {
    QStyleOptionTitleBar bar;
    bar.initFrom(&window);
    bar.text = window.windowTitle();
    bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint |
                        Qt::WindowShadeButtonHint | Qt::WindowCloseButtonHint;
    bar.subControls = QStyle::SC_All;
    const QStyle* style = window.style();
    bar.rect =
        QRect(0, 0, window.width(), style->pixelMetric(QStyle::PM_TitleBarHeight, &bar, &window));
    const QRect label =
        style->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, &window);
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).elidedText(bar.text, Qt::ElideMiddle, label.width());
}

TEST_F(PrintProgressWindow, TheTitleBarHasRoomForTheWholeCaption) {
    QWidget owner;
    owner.show();
    TPrintProgressDialog progress(&owner);
    progress.JobBegun(6);
    QProgressDialog* window = progress.Window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    SCOPED_TRACE(testing::Message() << "at scale " << window->devicePixelRatioF() << ", "
                                    << window->width() << " wide");
    EXPECT_EQ(window->windowTitle().toStdString(), "ValMor File Previewer");
    EXPECT_EQ(captionShown(*window).toStdString(), "ValMor File Previewer");
    // The pages going by keep the room.
    for (int k = 2; k <= 6; ++k) {
        progress.PageBegins(k);
    }
    EXPECT_EQ(captionShown(*window).toStdString(), "ValMor File Previewer");
    progress.JobEnded();
}

} // namespace
