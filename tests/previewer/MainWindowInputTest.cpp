// Driving a shown document: the tool buttons, the zoom and page fields, keyboard and wheel
// scrolling, Open and Print.
#include "previewer/PackageExpander.h"
#include "tests/previewer/MainWindowFixture.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCursor>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QWheelEvent>

#include <filesystem>
#include <functional>

namespace previewer_tests {
namespace {

// A number is clamped to 10 to 200 and shown with one decimal, so "5" becomes "10.0" and "250"
// becomes "200.0". Text that is not a finite number stays in the field as typed, and no message
// box comes up for it.
TEST_F(MainWindowTest, ZoomFieldTakesNumbersOnEnterAndLeavesOtherTextAlone) {
    start();
    struct Case {
        const char* typed;
        /// The field afterwards; empty: the fit the preview computes (see `fit`).
        QString expected;
        // 0 means that `expected` holds the text, -1 stands for the zoom that fits the whole page
        // and -2 for the one that fits its width. The fits depend on the window's size, so they
        // cannot be written into the table.
        int fit = 0;
    };
    // "-1.8" gives the fit for -1: the fraction is cut off, where rounding would have made it -2
    // and so the page width.
    const Case cases[] = {
        {"abc", "abc"},  {"5", "10.0"},      {"250", "200.0"}, {"  72.3", "72.3"},
        {"+60", "60.0"}, {"1.5e2", "150.0"}, {"80x", "80x"},   {"inf", "inf"},
        {"", ""},        {"-1", {}, -1},     {"-2", {}, -2},   {"-1.8", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from 100, so a zoom left by the case before cannot pass for the result
        // of this one.
        form->FilePreview1.SetZoomFactor(100);
        enter(form->ZoomEdit, QString::fromLatin1(c.typed));
        // The fits are asked of the preview after the entry, with the window as it then is, and
        // put into the field's own format for the comparison.
        QString expected = c.expected;
        if (c.fit == -1) {
            expected = zoomText(form->FilePreview1.FitPageZoom());
        } else if (c.fit == -2) {
            expected = zoomText(form->FilePreview1.FitWidthZoom());
        }
        EXPECT_EQ(form->ZoomEdit->text(), expected);
    }
    // Leaving the field takes the number too.
    form->ZoomEdit->setFocus();
    // Selecting the old text lets "130" replace it. No Enter follows, so moving the focus to the
    // page field is the one thing that can apply the number.
    form->ZoomEdit->selectAll();
    QTest::keyClicks(form->ZoomEdit, "130");
    form->PageEdit->setFocus();
    EXPECT_EQ(form->FilePreview1.ZoomFactor(), 130);
    EXPECT_EQ(form->ZoomEdit->text(), "130.0");
    EXPECT_TRUE(boxes.shown.empty());
}

// Numbers outside the document go to its nearest page: "0" shows page 1 and "99" page 5. Text that
// is no whole number, such as "4.5", stays in the field.
TEST_F(MainWindowTest, PageFieldShowsThePageReached) {
    start({snapshotFile("five.VFP", 5)});
    struct Case {
        const char* typed;
        const char* field;
    };
    // The cut to 16 bits comes before the clamping: 65537 becomes 1 and shows page 1, while -1
    // becomes 65535 and is then held to the last page, 5.
    const Case cases[] = {
        {"3", "3"},     {"0", "1"},     {"99", "5"}, {" +4", "4"},
        {"abc", "abc"}, {"4.5", "4.5"}, {"-1", "5"}, // page numbers are 16-bit: -1 is 65535
        {"65537", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Page 2 is the result of no case, so every number in the table has to move the preview to
        // get its text into the field.
        form->FilePreview1.ShowPage(2);
        enter(form->PageEdit, QString::fromLatin1(c.typed));
        EXPECT_EQ(form->PageEdit->text(), QString::fromLatin1(c.field));
    }
    // A page change made in code, not through the field, has to reach the label as well.
    form->FilePreview1.ShowPage(4);
    EXPECT_EQ(form->PageLabel->text(), "Page 4 of 5");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainWindowTest, ToolButtonsStepPagesAndZoom) {
    start({snapshotFile("three.VFP", 3)});
    const auto click = [](QToolButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
    };

    // The first click comes on page 1 and has nowhere to go. Three clicks on next then lead to 2,
    // to 3 and, at the end, to 3 again.
    click(form->SBPrevPage);
    EXPECT_EQ(form->PageLabel->text(), "Page 1 of 3");
    click(form->SBNextPage);
    EXPECT_EQ(form->PageLabel->text(), "Page 2 of 3");
    click(form->SBNextPage);
    click(form->SBNextPage);
    EXPECT_EQ(form->PageLabel->text(), "Page 3 of 3");
    EXPECT_EQ(form->PageEdit->text(), "3");
    click(form->SBPrevPage);
    EXPECT_EQ(form->PageLabel->text(), "Page 2 of 3");

    // A click changes the zoom by 10, so from 100 one click in gives 110 and two clicks out give
    // 90.
    form->FilePreview1.SetZoomFactor(100);
    click(form->SBZoomIn);
    EXPECT_EQ(form->ZoomEdit->text(), "110.0");
    click(form->SBZoomOut);
    click(form->SBZoomOut);
    EXPECT_EQ(form->ZoomEdit->text(), "90.0");
    click(form->SBZoomPage);
    EXPECT_EQ(form->ZoomEdit->text(), zoomText(form->FilePreview1.FitPageZoom()));
    click(form->SBZoomPageWidth);
    EXPECT_EQ(form->ZoomEdit->text(), zoomText(form->FilePreview1.FitWidthZoom()));
    EXPECT_TRUE(boxes.shown.empty());
}

// Up, Down, Home, End and the page keys scroll alone or with Ctrl, but not with Shift or Alt. Left
// and Right need Ctrl: alone it moves a line, with Shift a whole width. The match is exact, so
// Ctrl+Alt+Right does nothing.
TEST_F(MainWindowTest, ScrollingKeysFollowTheExactShiftState) {
    start();
    form->FilePreview1.SetZoomFactor(200); // the page is then larger than the box both ways
    QScrollBar& v = *form->ScrollBox1->verticalScrollBar();
    QScrollBar& h = *form->ScrollBox1->horizontalScrollBar();
    // The ranges must hold the table's start values. "Ctrl+Shift+Left" starts at `width + 5`, and
    // if the bar clamped that, the expected 5 would be wrong.
    ASSERT_GT(v.maximum(), 2 * form->ScrollBox1->height());
    ASSERT_GT(h.maximum(), form->ScrollBox1->width() + 10);
    // The page keys move by the size of the scroll area itself, not by that of its viewport, which
    // leaves out the frame and the scroll bars.
    const int height = form->ScrollBox1->height();
    const int width = form->ScrollBox1->width();
    const int line = v.singleStep();
    const int vMax = v.maximum();
    const int hMax = h.maximum();
    // The cases near an edge rely on a line being longer than the way left: "Up near the top"
    // starts at 3, and 3 - 8 has to stop at 0.
    ASSERT_EQ(line, 8);

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int startH, startV;
        int endH, endV;
        // Whether the window takes the key. If it does, the zoom field must not act on it as well,
        // which the caret's position shows.
        bool consumed;
    };
    const Case cases[] = {
        {"PgDn", Qt::Key_PageDown, none, 0, 0, 0, height, true},
        {"Ctrl+PgDn", Qt::Key_PageDown, ctrl, 0, 0, 0, height, true},
        {"PgDn at the end", Qt::Key_PageDown, none, 0, vMax - 3, 0, vMax, true},
        {"Shift+PgDn", Qt::Key_PageDown, shift, 0, 0, 0, 0, false},
        {"Alt+PgDn", Qt::Key_PageDown, alt, 0, 0, 0, 0, false},
        {"Ctrl+Shift+PgDn", Qt::Key_PageDown, ctrlShift, 0, 0, 0, 0, false},
        {"PgUp", Qt::Key_PageUp, none, 0, height + 5, 0, 5, true},
        {"PgUp near the top", Qt::Key_PageUp, ctrl, 0, 5, 0, 0, true},
        {"End", Qt::Key_End, none, 0, 0, 0, vMax, true},
        {"Ctrl+End", Qt::Key_End, ctrl, 7, 0, 7, vMax, true},
        {"Shift+End", Qt::Key_End, shift, 0, 0, 0, 0, false},
        {"Home", Qt::Key_Home, none, 0, 50, 0, 0, true},
        {"Up", Qt::Key_Up, none, 0, 50, 0, 50 - line, true},
        {"Up near the top", Qt::Key_Up, ctrl, 0, 3, 0, 0, true},
        {"Down", Qt::Key_Down, none, 0, 50, 0, 50 + line, true},
        {"Down at the end", Qt::Key_Down, ctrl, 0, vMax - 1, 0, vMax, true},
        {"Shift+Down", Qt::Key_Down, shift, 0, 50, 0, 50, false},
        {"Left", Qt::Key_Left, none, 50, 0, 50, 0, false},
        {"Shift+Left", Qt::Key_Left, shift, 50, 0, 50, 0, false},
        {"Ctrl+Left", Qt::Key_Left, ctrl, 50, 0, 50 - line, 0, true},
        {"Ctrl+Left near the edge", Qt::Key_Left, ctrl, 3, 0, 0, 0, true},
        {"Ctrl+Shift+Left", Qt::Key_Left, ctrlShift, width + 5, 0, 5, 0, true},
        {"Right", Qt::Key_Right, none, 50, 0, 50, 0, false},
        {"Ctrl+Right", Qt::Key_Right, ctrl, 50, 0, 50 + line, 0, true},
        {"Ctrl+Shift+Right", Qt::Key_Right, ctrlShift, 0, 0, width, 0, true},
        {"Ctrl+Shift+Right at the end", Qt::Key_Right, ctrlShift, hMax - 2, 0, hMax, 0, true},
        {"Ctrl+Alt+Right", Qt::Key_Right, ctrl | alt, 50, 0, 50, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case in the zoom field, then with no field focused (the window's own keys).
        for (const bool inField : {true, false}) {
            SCOPED_TRACE(inField ? "zoom field" : "window");
            // The position is set again for each run, as the run before in the other place has
            // already scrolled.
            h.setValue(c.startH);
            v.setValue(c.startV);
            // The field holds the zoom, so that leaving it changes nothing.
            form->ZoomEdit->setText("200.0");
            // The caret stands inside "200.0", with text on both sides, so Home, End, Left or
            // Right reaching the field would move it off 2.
            form->ZoomEdit->setCursorPosition(2);
            QWidget* target = form.get();
            if (inField) {
                form->ZoomEdit->setFocus();
                target = form->ZoomEdit;
            } else {
                form->ZoomEdit->clearFocus();
            }
            QTest::keyClick(target, c.key, c.modifiers);
            EXPECT_EQ(h.value(), c.endH);
            EXPECT_EQ(v.value(), c.endV);
            // Keys the window leaves alone may move the caret, as Shift+End does in any line edit,
            // so the caret is checked for consumed keys only.
            if (inField && c.consumed) {
                EXPECT_EQ(form->ZoomEdit->cursorPosition(), 2);
            }
        }
    }
    // Plain Right moves the caret in the field instead.
    form->ZoomEdit->setFocus();
    // The caret goes from 2 to 3, which shows that an unconsumed key still reaches the field and
    // is not just dropped.
    form->ZoomEdit->setCursorPosition(2);
    QTest::keyClick(form->ZoomEdit, Qt::Key_Right);
    EXPECT_EQ(form->FilePreview1.ZoomFactor(), 200);
    EXPECT_EQ(form->ZoomEdit->cursorPosition(), 3);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainWindowTest, TheMouseWheelScrollsThePage) {
    start();
    form->FilePreview1.SetZoomFactor(200);
    QScrollBar& v = *form->ScrollBox1->verticalScrollBar();
    v.setValue(0);
    QWidget* viewport = form->ScrollBox1->viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    // An angle delta of -120 is one notch towards the user in Qt's units of an eighth of a degree.
    // The pixel delta stays null, as with an ordinary mouse.
    QWheelEvent down(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    // `sendEvent` delivers at once, so the scroll bar can be read on the next line without running
    // the event loop.
    QCoreApplication::sendEvent(viewport, &down);
    EXPECT_GT(v.value(), 0);
}

/// Turns the wheel over the page's view at `at` (view coordinates): `notches` notches up (or
/// down, negative), sent as `events` equal parts; `pixels` sends them as pixel deltas only.
void turnWheel(QWidget* viewport, QPointF at, double notches, Qt::KeyboardModifiers modifiers,
               int events = 1, bool pixels = false) {
    for (int i = 0; i < events; ++i) {
        // The units of one event are cut to a whole number. One notch in four parts is 30 units
        // each; -1.1 notches in four parts are -33 each.
        const int units = static_cast<int>(notches * 120 / events);
        const QPoint angle = pixels ? QPoint() : QPoint(0, units);
        // A notch's 120 units stand for an eighth of the view's height. The divisions run left to
        // right in integers: -30 units over a view 600 high give -18000, then -2250, then -18
        // pixels. The touchpad case below repeats this order to expect the same rounding.
        const QPoint pixel = pixels ? QPoint(0, units * viewport->height() / 8 / 120) : QPoint();
        QWheelEvent wheel(at, viewport->mapToGlobal(at), pixel, angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
    }
}

TEST_F(MainWindowTest, WheelScrollsAnEighthOfTheViewAndTurnsPagesAtTheEnds) {
    start({snapshotFile("wheel.VFP", 3)});
    // The view has to be smaller than the page at 200 percent, or there would be no range to
    // scroll. A maximised window could be too large for that.
    useNormalWindowOf({900, 700});
    form->FilePreview1.SetZoomFactor(200);
    QScrollBar& v = *form->ScrollBox1->verticalScrollBar();
    QScrollBar& h = *form->ScrollBox1->horizontalScrollBar();
    QWidget* viewport = form->ScrollBox1->viewport();
    const QPointF middle(viewport->width() / 2.0, viewport->height() / 2.0);
    const int step = viewport->height() / 8;
    const int sideStep = viewport->width() / 8;
    // Some cases start three steps down or two steps to the side and need room there. The
    // assertions stop the test if the window gives too little.
    ASSERT_GT(v.maximum(), 4 * step);
    ASSERT_GT(h.maximum(), 4 * sideStep);
    // One value serves all three pages because they have the same size, and the zoom stays at 200
    // throughout.
    const int bottom = v.maximum();
    constexpr int kKeep = -1;

    struct Case {
        const char* what;
        int page, startH, startV;
        double notches;
        Qt::KeyboardModifiers modifiers;
        int events;
        bool pixels;
        int endPage, endH, endV;
    };
    // Scrolling and turning do not mix within a notch: from `bottom - 5` it stops at the bottom of
    // page 2, and only a notch that starts there goes to the top of page 3. Four parts of -30
    // units add up to the notch that turns the page; half a notch, -60 units, does not.
    const Case cases[] = {
        {"a notch down", 2, 0, 0, -1, Qt::NoModifier, 1, false, 2, 0, step},
        {"a notch up", 2, 0, 3 * step, 1, Qt::NoModifier, 1, false, 2, 0, 2 * step},
        {"down to the bottom, not past it", 2, 0, bottom - 5, -1, Qt::NoModifier, 1, false, 2, 0,
         bottom},
        {"a notch down at the bottom", 2, 0, bottom, -1, Qt::NoModifier, 1, false, 3, 0, 0},
        {"a notch up at the top", 2, 0, 0, 1, Qt::NoModifier, 1, false, 1, 0, bottom},
        {"at the last page's bottom", 3, 0, bottom, -1, Qt::NoModifier, 1, false, 3, 0, bottom},
        {"at the first page's top", 1, 0, 0, 1, Qt::NoModifier, 1, false, 1, 0, 0},
        {"a notch in four parts at the bottom", 2, 0, bottom, -1, Qt::NoModifier, 4, false, 3, 0,
         0},
        {"half a notch at the bottom", 2, 0, bottom, -0.5, Qt::NoModifier, 1, false, 2, 0, bottom},
        // Eight small moves of 30 units' worth of pixels each.
        {"touchpad pixels down", 2, 0, 0, -2, Qt::NoModifier, 8, true, 2, 0,
         8 * (30 * viewport->height() / 8 / 120)},
        {"Shift: sideways right", 2, 0, 0, -1, Qt::ShiftModifier, 1, false, 2, sideStep, 0},
        {"Shift: sideways left", 2, 2 * sideStep, 0, 1, Qt::ShiftModifier, 1, false, 2, sideStep,
         0},
        {"Alt does nothing", 2, 0, 0, -1, Qt::AltModifier, 1, false, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->FilePreview1.ShowPage(c.page);
        h.setValue(c.startH);
        v.setValue(c.startV);
        turnWheel(viewport, middle, c.notches, c.modifiers, c.events, c.pixels);
        EXPECT_EQ(form->PageLabel->text(), QStringLiteral("Page %1 of 3").arg(c.endPage));
        // One pixel of tolerance allows for the rounding of an eighth of the view.
        EXPECT_NEAR(h.value(), c.endH == kKeep ? c.startH : c.endH, 1);
        EXPECT_NEAR(v.value(), c.endV, 1);
        EXPECT_EQ(form->FilePreview1.ZoomFactor(), 200);
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainWindowTest, CtrlWheelAndCtrlKeysZoomByTheStepAroundThePointer) {
    start({snapshotFile("zoom.VFP", 2)});
    useNormalWindowOf({900, 700});
    // Shortcuts reach an active window only; under a window system nothing activates it here.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QScrollBar& v = *form->ScrollBox1->verticalScrollBar();
    QScrollBar& h = *form->ScrollBox1->horizontalScrollBar();
    QWidget* viewport = form->ScrollBox1->viewport();
    // Asked anew at each call, since the picture's size changes with the zoom between the two
    // measurements of a case.
    const auto pageSize = [&] {
        return form->FilePreview1.Picture()->size();
    };
    // The share of the page's width and height at a point of the view.
    const auto shareAt = [&](QPointF at) {
        // Scroll position plus point is the place on the page, and the page's size makes it
        // independent of the zoom: scrolled by 300 with the pointer at 100, a page 1600 wide gives
        // 0.25.
        return QPointF((h.value() + at.x()) / pageSize().width(),
                       (v.value() + at.y()) / pageSize().height());
    };
    const QPointF centre(viewport->width() / 2.0, viewport->height() / 2.0);

    struct Case {
        const char* what;
        double startZoom;
        std::function<void(QPointF)> act;
        QPointF at;
        double endZoom;
    };
    // Returns the action for the table to run later. The inner lambda copies its values, because
    // the arguments of this call are gone by the time a case runs.
    const auto wheel = [&](double notches, int events = 1, bool pixels = false) {
        return [=](QPointF at) {
            turnWheel(viewport, at, notches, Qt::ControlModifier, events, pixels);
        };
    };
    // The point passed in is ignored: a key event carries no position, so the window has to find
    // the pointer itself. The loop places it before the action runs.
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        return [this, k, modifiers](QPointF) {
            QTest::keyClick(form.get(), k, modifiers);
        };
    };
    // Each whole notch or key press changes the zoom by 10, within 10 and 200. The touchpad case
    // sends 1.1 notches because each part is rounded down: in a view 600 high, four parts of -33
    // units give 80 pixels, enough for a notch's 75, while four of -30 would give only 72.
    const Case cases[] = {
        {"wheel up", 150, wheel(1), {100, 80}, 160},
        {"wheel down", 150, wheel(-1), {300, 200}, 140},
        {"two notches down", 150, wheel(-2), {50, 250}, 130},
        {"a notch in three parts", 150, wheel(1, 3), {200, 100}, 160},
        {"touchpad pixels", 150, wheel(-1.1, 4, true), {200, 100}, 140},
        {"half a notch", 150, wheel(0.5), {200, 100}, 150},
        {"up at the largest zoom", 200, wheel(1), {200, 100}, 200},
        // From the keyboard around the pointer, or the view's centre when it is elsewhere.
        {"Ctrl++", 150, key(Qt::Key_Plus), {120, 90}, 160},
        {"Ctrl+=", 150, key(Qt::Key_Equal), {400, 30}, 160},
        {"Ctrl+-", 150, key(Qt::Key_Minus), {60, 260}, 140},
        {"Ctrl+- away from the view", 150, key(Qt::Key_Minus), centre, 140},
        {"Ctrl+- at the smallest zoom", 10, key(Qt::Key_Minus), centre, 10},
        {"- alone", 150, key(Qt::Key_Minus, Qt::NoModifier), centre, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->FilePreview1.SetZoomFactor(c.startZoom);
        // A third of the way along leaves room on both sides, so that keeping the point in place
        // is not stopped by the end of a scroll bar. It comes after the zoom, which decides the
        // maxima.
        h.setValue(h.maximum() / 3);
        v.setValue(v.maximum() / 3);
        // Cases at the view's centre put the pointer outside the view, so a key has to fall back
        // to the centre. The others put it on the case's point, which the wheel events also carry.
        QCursor::setPos(c.at == centre ? QPoint(-50, -50) : viewport->mapToGlobal(c.at.toPoint()));
        // Has to be taken before the action, which changes both the scroll position and the page's
        // size.
        const QPointF before = shareAt(c.at);
        c.act(c.at);
        EXPECT_EQ(form->FilePreview1.ZoomFactor(), c.endZoom);
        EXPECT_EQ(form->ZoomEdit->text(), zoomText(c.endZoom));
        // The point under the pointer stays under it, to a pixel.
        const QPointF after = shareAt(c.at);
        // Both shares are multiplied by the new page size, which turns their difference into
        // screen pixels at the new zoom.
        EXPECT_NEAR(after.x() * pageSize().width(), before.x() * pageSize().width(), 1.0);
        EXPECT_NEAR(after.y() * pageSize().height(), before.y() * pageSize().height(), 1.0);
    }
    EXPECT_EQ(form->PageLabel->text(), "Page 1 of 2");
    EXPECT_TRUE(boxes.shown.empty());
}

// One window opens a snapshot, a package and a broken package in turn and then cancels the dialog,
// so each step starts from the state the last one left.
TEST_F(MainWindowTest, OpenReplacesTheBuiltInPrintoutAndKeepsTheZoom) {
    start();
    form->FilePreview1.SetZoomFactor(50);
    const QString file = snapshotFile("open.VFP", 4);
    clickOpenChoosing(file);
    EXPECT_EQ(form->Label_FileName->text(), "File Name : " + file);
    // The built-in printout is given up once a file is on display, and the preview reads from the
    // file from then on.
    EXPECT_EQ(form->DefaultPrintout, nullptr);
    EXPECT_EQ(form->FilePreview1.StreamMode(), snapshot::smFile);
    EXPECT_EQ(form->PageLabel->text(), "Page 1 of 4");
    EXPECT_EQ(form->ZoomEdit->text(), "50.0");
    EXPECT_FALSE(form->isMaximized());

    // A package, then one that cannot be expanded: the label already names it, the last
    // document's preview has ended.
    const std::string bytes = asText(snapshotBytes(2));
    // The label names the package that was chosen, while the pages shown are those of the snapshot
    // inside it, two here against four before.
    const QString packagePath = package("p.VPZ", {{"p.VFP", bytes}});
    clickOpenChoosing(packagePath);
    EXPECT_EQ(form->PageLabel->text(), "Page 1 of 2");
    const QString broken = QString::fromStdString(folder.write("broken.VPZ", "no zip").string());
    clickOpenChoosing(broken);
    EXPECT_EQ(form->Label_FileName->text(), "File Name : " + broken);
    EXPECT_FALSE(form->FilePreview1.Previewing());
    // The list has exactly one entry, so the two successful opens before it brought up no box.
    EXPECT_EQ(shownTexts(), std::vector<std::string>{std::string(previewer::kMsgExpandFailed)});

    // Cancelling changes nothing.
    whenModal([](QWidget& dialog) { static_cast<QFileDialog&>(dialog).reject(); });
    // The label still names the broken package, the last file chosen, so a cancelled dialog does
    // not bring back an earlier name.
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(form->Label_FileName->text(), "File Name : " + broken);
}

TEST_F(MainWindowTest, OpenByTypingANameClosesItsCompletionWithTheDialog) {
    start();
    const QString file = snapshotFile("typed-report.VFP", 2);
    // A second name with the same beginning, so that "typed-" alone does not settle which file is
    // meant.
    snapshotFile("typed-other.VFP", 1);
    // Both are set inside the dialog's action and read after the dialog has closed. The action may
    // refer to these locals because the click on Open returns only when the dialog is done.
    QCompleter* completer = nullptr;
    bool popupSeen = false;
    whenModal([&](QWidget& dialog) {
        auto& open = static_cast<QFileDialog&>(dialog);
        // The names are typed without a path, so the dialog has to stand in the test's folder for
        // them to be found.
        open.setDirectory(QString::fromStdString(folder.path().string()));
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        completer = name->completer();
        ASSERT_NE(completer, nullptr);
        // The folder's list is read in the background; the completion offers both files once
        // it is there.
        name->setFocus();
        QTest::keyClicks(name, "typed-");
        // While no popup is up, the last character is taken away and typed again, "typed-" to
        // "typed" and back, because the completer looks for matches when the text is edited. This
        // goes on for up to five seconds.
        popupSeen = QTest::qWaitFor(
            [&] {
                if (!completer->popup()->isVisible()) {
                    QTest::keyClick(name, Qt::Key_Backspace);
                    QTest::keyClicks(name, "-");
                }
                return completer->popup()->isVisible();
            },
            5000);
        QTest::keyClicks(name, "report.VFP");
        // Enter accepts the dialog as a user would, with the completion popup possibly still open
        // over it. The other tests call `accept` and skip this path.
        QTest::keyClick(name, Qt::Key_Return);
    });
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    EXPECT_TRUE(popupSeen);
    EXPECT_EQ(form->Label_FileName->text(), "File Name : " + file);
    EXPECT_EQ(form->PageLabel->text(), "Page 1 of 2");
    // Still null if an assertion in the dialog's action ended it early; the check keeps the last
    // line from using it then.
    ASSERT_NE(completer, nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(completer->popup()->isVisible());
}

// Only the first URL counts: a snapshot followed by a text file opens, the other way round nothing
// does. It has to be a local file, so a web address and a folder are refused even though their
// names end in .VFP.
TEST_F(MainWindowTest, ADroppedSnapshotOrPackageOpensAsWithOpen) {
    const QString two = snapshotFile("two.VFP", 2);
    const QString notes = QString::fromStdString(folder.write("notes.txt", "n").string());
    const QString packagePath = package("drop.vpz", {{"drop.VFP", asText(snapshotBytes(3))}});
    const auto local = [](const QString& path) {
        return QUrl::fromLocalFile(path);
    };
    struct Case {
        const char* what;
        QList<QUrl> urls;
        bool onZoomField;
        /// The file label and page label afterwards; empty: unchanged.
        QString label;
        const char* pages;
    };
    const Case cases[] = {
        {"a snapshot", {local(two)}, false, two, "Page 1 of 2"},
        {"a package", {local(packagePath)}, false, packagePath, "Page 1 of 3"},
        {"on the zoom field", {local(two)}, true, two, "Page 1 of 2"},
        {"a snapshot, then another file", {local(two), local(notes)}, false, two, "Page 1 of 2"},
        {"another file", {local(notes)}, false, {}, nullptr},
        {"another file, then a snapshot", {local(notes), local(two)}, false, {}, nullptr},
        {"a snapshot that is no file", {QUrl("http://127.0.0.1/two.VFP")}, false, {}, nullptr},
        {"a folder named like one",
         {local(QString::fromStdString((folder / "dir.VFP").string()))},
         false,
         {},
         nullptr},
    };
    // The folder must exist before its case runs. Otherwise the drop would be refused for a
    // missing path and not for being a folder.
    std::filesystem::create_directory(folder / "dir.VFP");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new window, so that the built-in printout is on display first and a
        // refused drop can be seen to leave it there.
        start();
        form->FilePreview1.SetZoomFactor(50);
        // The zoom field is a line edit, which handles drops of its own. Its case shows that a
        // file dropped there still opens and does not end up as text.
        QWidget* target = c.onZoomField ? static_cast<QWidget*>(form->ZoomEdit) : form.get();
        // The drag and drop events only point to this object, so it has to live until the last of
        // them has been delivered.
        QMimeData data;
        data.setUrls(c.urls);
        const QPoint at(20, 20);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_EQ(enter.isAccepted(), !c.label.isEmpty());
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        EXPECT_EQ(move.isAccepted(), !c.label.isEmpty());
        // The drop is sent even where the drag was refused, so the window has to turn such files
        // away at the drop too and cannot rely on the earlier answer.
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        // Runs whatever the drop has left in the event queue before the window is checked.
        QCoreApplication::processEvents();
        if (c.label.isEmpty()) {
            EXPECT_EQ(form->Label_FileName->text(), "File Name :");
            EXPECT_NE(form->DefaultPrintout, nullptr);
        } else {
            EXPECT_EQ(form->Label_FileName->text(), "File Name : " + c.label);
            EXPECT_EQ(form->PageLabel->text(), QString::fromLatin1(c.pages));
            EXPECT_EQ(form->DefaultPrintout, nullptr);
            // As with Open, the zoom stays.
            EXPECT_EQ(form->ZoomEdit->text(), "50.0");
        }
        // The message after `<<` is evaluated only when the check fails, so `front` is not called
        // on an empty list.
        EXPECT_TRUE(boxes.shown.empty()) << shownTexts().front();
    }
}

TEST_F(MainWindowTest, OpenWorksAfterAMissingCommandLineFile) {
    // The name points to a file that was not written. The window comes up with its controls off,
    // and opening a real file has to turn them on again.
    start({QString::fromStdString((folder / "missing.VFP").string())});
    ASSERT_TRUE(controlsDisabled());
    clickOpenChoosing(snapshotFile("later.VFP", 2));
    EXPECT_TRUE(controlsEnabled());
    EXPECT_EQ(form->PageLabel->text(), "Page 1 of 2");
}

TEST_F(MainWindowTest, PrintOffersTheDocumentOnDisplay) {
    // The dialog's last page number tells which document it was given.
    QString lastPage;
    // The argument is a pointer to a member, so one helper can press either button of the dialog.
    // The inner action copies it, because the action runs after this call has returned; `lastPage`
    // lives in the test and is taken by reference.
    const auto pressInDialog = [&lastPage](QPushButton* previewer::TRPSetupForm::*button) {
        whenModal([&lastPage, button](QWidget& dialog) {
            auto& options = static_cast<previewer::TRPSetupForm&>(dialog);
            // Read before the click, which closes the dialog.
            lastPage = options.ToED->text();
            QTest::mouseClick(options.*button, Qt::LeftButton);
        });
    };
    start();
    // Queued before the click on Print, as the dialog holds up that click until it is closed.
    pressInDialog(&previewer::TRPSetupForm::CancelBB);
    QTest::mouseClick(form->SBPrint, Qt::LeftButton);
    // The built-in printout has one page. It comes from the program and not from a file, hence the
    // user stream mode checked next.
    EXPECT_EQ(lastPage, "1");
    EXPECT_EQ(form->FilePrinter1.StreamMode(), snapshot::smUser);
    EXPECT_TRUE(form->FilePrinter1.KeepDialogSettings());
    EXPECT_TRUE(boxes.shown.empty());

    const QString file = snapshotFile("shown.VFP", 3);
    clickOpenChoosing(file);
    // The second time OK is pressed, so that the job goes past the dialog. The printer component
    // must by then have moved from the built-in printout to the opened file.
    pressInDialog(&previewer::TRPSetupForm::bbtnOK);
    QTest::mouseClick(form->SBPrint, Qt::LeftButton);
    EXPECT_EQ(lastPage, "3");
    EXPECT_EQ(form->FilePrinter1.StreamMode(), snapshot::smFile);
    EXPECT_EQ(form->FilePrinter1.FileName(), file.toStdString());
    // The only box of the whole test, and it comes from the accepted job: with no printer set up,
    // printing ends in this message. The cancelled dialog before it showed none.
    EXPECT_EQ(shownTexts(),
              std::vector<std::string>{"No printers are defined, aborting print job."});
}

} // namespace
} // namespace previewer_tests
