// The window from the keyboard alone: the commands' keys, the page menu's keys, Space and
// Backspace, and Tab through the tool bar.
#include "tests/previewer/ViewerFeaturesFixture.h"

#include <QMenu>

namespace previewer_tests {
namespace {

using KeyboardAccessTest = ViewerFeaturesTest;

// Each key is pressed twice in a new window, once with the keyboard on the page and once in the
// zoom field. The callbacks a case fills in tell what it expects: `inModal` a dialog, `expect` a
// closed window, and neither of them the page menu.
TEST_F(KeyboardAccessTest, CommandKeysWorkFromThePageAndFromAField) {
    struct Case {
        const char* key;
        /// What comes up modal (its object name, or a class the check below tells).
        std::function<void(QWidget&)> inModal;
        std::function<void()> expect;
    };
    // The assertion on the menu returns from this lambda alone, so a missing menu fails the case
    // and the test goes on. The menu is closed at the end, as the check after the key press wants
    // no popup left.
    const auto pageMenuAtThePage = [this] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), "PageMenu");
        // Amid the page in view, not at the pointer or the field.
        const QWidget* view = form->ScrollBox1->viewport();
        // Both rectangles are in global coordinates, like the menu's position. Their intersection
        // is the part of the page on screen, since the page may be larger than the view or
        // smaller.
        const QRect page(form->FilePreview1.Picture()->mapToGlobal(QPoint(0, 0)),
                         form->FilePreview1.Picture()->size());
        const QRect visible(view->mapToGlobal(QPoint(0, 0)), view->size());
        EXPECT_TRUE((page & visible).contains(menu->pos()))
            << menu->pos().x() << "," << menu->pos().y();
        menu->close();
    };
    const auto closed = [this] {
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(form->FilePreview1.Previewing());
    };
    const Case cases[] = {
        {"Ctrl+O",
         [](QWidget& dialog) {
             EXPECT_EQ(dialog.objectName(), "OpenDialog1");
             static_cast<QDialog&>(dialog).reject();
         },
         {}},
        {"Ctrl+P",
         [](QWidget& dialog) {
             EXPECT_NE(dynamic_cast<previewer::TRPSetupForm*>(&dialog), nullptr);
             static_cast<QDialog&>(dialog).reject();
         },
         {}},
        {"Shift+F10", {}, {}},
        {"Menu", {}, {}},
        {"Ctrl+Q", {}, closed},
        {"Ctrl+W", {}, closed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A new window for each run, because Ctrl+Q and Ctrl+W close the one they are pressed in.
        for (const bool inField : {false, true}) {
            SCOPED_TRACE(inField ? "zoom field" : "page");
            start({snapshotFile("claim.VFP", 2)});
            QWidget* target = form.get();
            if (inField) {
                form->ZoomEdit->setFocus();
                target = form->ZoomEdit;
            }
            bool modalShown = false;
            if (c.inModal) {
                // Queued before the key press: the dialog runs its own event loop inside
                // `keySequence`, and the timer has to fire there to close it. Queued afterwards,
                // it would come too late and the test would hang on the open dialog.
                whenModal([&](QWidget& modal) {
                    modalShown = true;
                    c.inModal(modal);
                });
            }
            bool menuShown = false;
            const bool menuKey = !c.inModal && !c.expect;
            if (menuKey) {
                // The menu check waits in the event queue in the same way, so it runs while the
                // menu is up. `menuShown` tells a check that passed from one that did not run.
                QTimer::singleShot(0, [&] {
                    menuShown = true;
                    pageMenuAtThePage();
                });
            }
            QTest::keySequence(target, QKeySequence(QString::fromLatin1(c.key)));
            if (c.inModal) {
                EXPECT_TRUE(modalShown);
            }
            if (menuKey) {
                EXPECT_TRUE(menuShown);
                // The field's own edit menu never came up.
                EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            }
            if (c.expect) {
                c.expect();
            }
            form.reset();
        }
    }
    EXPECT_TRUE(boxes.shown.empty());
}

// A press moves by one view height and stops at the page's edge. Only a press made at the edge
// itself turns the page, and then the neighbouring page is entered from the side nearest the one
// left.
TEST_F(KeyboardAccessTest, SpaceAndBackspaceScrollAScreenAndGoOnAtAPagesEnd) {
    start({snapshotFile("claim.VFP", 3)});
    form->FilePreview1.SetZoomFactor(200); // a page is higher than a screen
    QScrollBar& v = *form->ScrollBox1->verticalScrollBar();
    const int screen = form->ScrollBox1->viewport()->height();
    const int end = v.maximum();
    // The cases going back start at `screen + 5` and expect 5. With a shorter range the scroll bar
    // would clamp that start and the cases would measure something else.
    ASSERT_GT(end, screen + 5);

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int startPage, startV;
        int endPage, endV;
    };
    // For example, "Space near the end" starts 3 short of the maximum and stops at `end` on page
    // 1, while "Space at the end" starts at `end` and lands on page 2 at 0. Ctrl+Space and
    // Shift+Backspace are no scrolling keys and leave page and position as they were.
    const Case cases[] = {
        {"Space", Qt::Key_Space, none, 1, 0, 1, screen},
        {"Space near the end", Qt::Key_Space, none, 1, end - 3, 1, end},
        {"Space at the end", Qt::Key_Space, none, 1, end, 2, 0},
        {"Space at the last page's end", Qt::Key_Space, none, 3, end, 3, end},
        {"Shift+Space", Qt::Key_Space, shift, 2, screen + 5, 2, 5},
        {"Shift+Space at the top", Qt::Key_Space, shift, 2, 0, 1, end},
        {"Shift+Space at the first page's top", Qt::Key_Space, shift, 1, 0, 1, 0},
        {"Backspace", Qt::Key_Backspace, none, 2, screen + 5, 2, 5},
        {"Backspace at the top", Qt::Key_Backspace, none, 3, 0, 2, end},
        {"Ctrl+Space", Qt::Key_Space, Qt::ControlModifier, 1, 0, 1, 0},
        {"Shift+Backspace", Qt::Key_Backspace, shift, 2, 50, 2, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->FilePreview1.ShowPage(static_cast<std::uint16_t>(c.startPage));
        // Set after `ShowPage`, so that the start position holds whatever turning the page does to
        // the scroll bar.
        v.setValue(c.startV);
        form->FocusPage();
        QTest::keyClick(form.get(), c.key, c.modifiers);
        EXPECT_EQ(shownPage(), c.endPage);
        EXPECT_EQ(v.value(), c.endV);
    }

    // In a field the keys are the field's.
    form->FilePreview1.ShowPage(1);
    v.setValue(0);
    form->PageEdit->setFocus();
    form->PageEdit->setText("12");
    form->PageEdit->setCursorPosition(2);
    // With the caret after "12", Backspace leaves "1" and Space makes it "1 ". Had the window
    // taken either key, the text would differ.
    QTest::keyClick(form->PageEdit, Qt::Key_Backspace);
    QTest::keyClick(form->PageEdit, Qt::Key_Space);
    EXPECT_EQ(form->PageEdit->text(), "1 ");
    EXPECT_EQ(v.value(), 0);
    EXPECT_EQ(shownPage(), 1);
}

TEST_F(KeyboardAccessTest, TabGoesThroughTheToolBarAndThenTheFields) {
    start({snapshotFile("claim.VFP", 2)});
    // The keyboard starts at the page, so that Space scrolls.
    EXPECT_EQ(QApplication::focusWidget(), form.get());
    QStringList order;
    QTest::keyClick(form.get(), Qt::Key_Tab);
    // Eleven stops are nine buttons and two fields. The bound ends the loop even if Tab goes round
    // in a circle, and the null check covers a Tab that leaves no widget focused.
    for (int i = 0; i < 11 && QApplication::focusWidget() != nullptr; ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, QStringList({"SpeedButton1", "SBZoomIn", "SBZoomOut", "SBZoomPageWidth",
                                  "SBZoomPage", "SBPrevPage", "SBNextPage", "SBPrint", "SB_ALDone",
                                  "PageEdit", "ZoomEdit"}));

    // Space on a button is the button's click; a click with the mouse leaves the keyboard
    // where it was.
    form->SBNextPage->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->SBNextPage, Qt::Key_Space);
    EXPECT_EQ(shownPage(), 2);
    // Focus is put in the zoom field first, so that the click on the previous-page button has a
    // focus it could wrongly take.
    form->ZoomEdit->setFocus();
    QTest::mouseClick(form->SBPrevPage, Qt::LeftButton);
    EXPECT_EQ(shownPage(), 1);
    EXPECT_EQ(QApplication::focusWidget(), form->ZoomEdit);
}

} // namespace
} // namespace previewer_tests
