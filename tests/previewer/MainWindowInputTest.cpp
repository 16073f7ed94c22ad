// Driving a shown document: the tool buttons, the zoom and page fields, keyboard and wheel
// scrolling, Open and Print.
#include "previewer/PackageExpander.h"
#include "tests/previewer/MainWindowFixture.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QPushButton>
#include <QWheelEvent>

namespace previewer_tests {
namespace {

TEST_F(MainWindowTest, ZoomFieldTakesNumbersOnEnterAndLeavesOtherTextAlone) {
    start();
    struct Case {
        const char* typed;
        /// The field afterwards; empty: the fit the preview computes (see `fit`).
        QString expected;
        int fit = 0;
    };
    const Case cases[] = {
        {"abc", "abc"},  {"5", "10.0"},      {"250", "200.0"}, {"  72.3", "72.3"},
        {"+60", "60.0"}, {"1.5e2", "150.0"}, {"80x", "80x"},   {"inf", "inf"},
        {"", ""},        {"-1", {}, -1},     {"-2", {}, -2},   {"-1.8", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        form->FilePreview1.SetZoomFactor(100);
        enter(form->ZoomEdit, QString::fromLatin1(c.typed));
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
    form->ZoomEdit->selectAll();
    QTest::keyClicks(form->ZoomEdit, "130");
    form->PageEdit->setFocus();
    EXPECT_EQ(form->FilePreview1.ZoomFactor(), 130);
    EXPECT_EQ(form->ZoomEdit->text(), "130.0");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainWindowTest, PageFieldShowsThePageReached) {
    start({snapshotFile("five.VFP", 5)});
    struct Case {
        const char* typed;
        const char* field;
    };
    const Case cases[] = {
        {"3", "3"},     {"0", "1"},     {"99", "5"}, {" +4", "4"},
        {"abc", "abc"}, {"4.5", "4.5"}, {"-1", "5"}, // page numbers are 16-bit: -1 is 65535
        {"65537", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        form->FilePreview1.ShowPage(2);
        enter(form->PageEdit, QString::fromLatin1(c.typed));
        EXPECT_EQ(form->PageEdit->text(), QString::fromLatin1(c.field));
    }
    form->FilePreview1.ShowPage(4);
    EXPECT_EQ(form->PageLabel->text(), "Page 4 of 5");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainWindowTest, ToolButtonsStepPagesAndZoom) {
    start({snapshotFile("three.VFP", 3)});
    const auto click = [](QToolButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
    };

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

TEST_F(MainWindowTest, ScrollingKeysFollowTheExactShiftState) {
    start();
    form->FilePreview1.SetZoomFactor(200); // the page is then larger than the box both ways
    QScrollBar& v = *form->ScrollBox1->verticalScrollBar();
    QScrollBar& h = *form->ScrollBox1->horizontalScrollBar();
    ASSERT_GT(v.maximum(), 2 * form->ScrollBox1->height());
    ASSERT_GT(h.maximum(), form->ScrollBox1->width() + 10);
    const int height = form->ScrollBox1->height();
    const int width = form->ScrollBox1->width();
    const int line = v.singleStep();
    const int vMax = v.maximum();
    const int hMax = h.maximum();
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
            h.setValue(c.startH);
            v.setValue(c.startV);
            // The field holds the zoom, so that leaving it changes nothing.
            form->ZoomEdit->setText("200.0");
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
            if (inField && c.consumed) {
                EXPECT_EQ(form->ZoomEdit->cursorPosition(), 2);
            }
        }
    }
    // Plain Right moves the caret in the field instead.
    form->ZoomEdit->setFocus();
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
    QWheelEvent down(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &down);
    EXPECT_GT(v.value(), 0);
}

TEST_F(MainWindowTest, OpenReplacesTheBuiltInPrintoutAndKeepsTheZoom) {
    start();
    form->FilePreview1.SetZoomFactor(50);
    const QString file = snapshotFile("open.VFP", 4);
    clickOpenChoosing(file);
    EXPECT_EQ(form->Label_FileName->text(), "File Name : " + file);
    EXPECT_EQ(form->DefaultPrintout, nullptr);
    EXPECT_EQ(form->FilePreview1.StreamMode(), snapshot::smFile);
    EXPECT_EQ(form->PageLabel->text(), "Page 1 of 4");
    EXPECT_EQ(form->ZoomEdit->text(), "50.0");
    EXPECT_FALSE(form->isMaximized());

    // A package, then one that cannot be expanded: the label already names it, the last
    // document's preview has ended.
    const std::string bytes = asText(snapshotBytes(2));
    const QString packagePath = package("p.VPZ", {{"p.VFP", bytes}});
    clickOpenChoosing(packagePath);
    EXPECT_EQ(form->PageLabel->text(), "Page 1 of 2");
    const QString broken = QString::fromStdString(folder.write("broken.VPZ", "no zip").string());
    clickOpenChoosing(broken);
    EXPECT_EQ(form->Label_FileName->text(), "File Name : " + broken);
    EXPECT_FALSE(form->FilePreview1.Previewing());
    EXPECT_EQ(shownTexts(), std::vector<std::string>{std::string(previewer::MsgExpandFailed)});

    // Cancelling changes nothing.
    whenModal([](QWidget& dialog) { static_cast<QFileDialog&>(dialog).reject(); });
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(form->Label_FileName->text(), "File Name : " + broken);
}

TEST_F(MainWindowTest, OpenByTypingANameClosesItsCompletionWithTheDialog) {
    start();
    const QString file = snapshotFile("typed-report.VFP", 2);
    snapshotFile("typed-other.VFP", 1);
    QCompleter* completer = nullptr;
    bool popupSeen = false;
    whenModal([&](QWidget& dialog) {
        auto& open = static_cast<QFileDialog&>(dialog);
        open.setDirectory(QString::fromStdString(folder.path().string()));
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        completer = name->completer();
        ASSERT_NE(completer, nullptr);
        // The folder's list is read in the background; the completion offers both files once
        // it is there.
        name->setFocus();
        QTest::keyClicks(name, "typed-");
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
        QTest::keyClick(name, Qt::Key_Return);
    });
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    EXPECT_TRUE(popupSeen);
    EXPECT_EQ(form->Label_FileName->text(), "File Name : " + file);
    EXPECT_EQ(form->PageLabel->text(), "Page 1 of 2");
    ASSERT_NE(completer, nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(completer->popup()->isVisible());
}

TEST_F(MainWindowTest, OpenWorksAfterAMissingCommandLineFile) {
    start({QString::fromStdString((folder / "missing.VFP").string())});
    ASSERT_TRUE(controlsDisabled());
    clickOpenChoosing(snapshotFile("later.VFP", 2));
    EXPECT_TRUE(controlsEnabled());
    EXPECT_EQ(form->PageLabel->text(), "Page 1 of 2");
}

TEST_F(MainWindowTest, PrintOffersTheDocumentOnDisplay) {
    // The dialog's last page number tells which document it was given.
    QString lastPage;
    const auto pressInDialog = [&lastPage](QPushButton* previewer::TRPSetupForm::*button) {
        whenModal([&lastPage, button](QWidget& dialog) {
            auto& options = static_cast<previewer::TRPSetupForm&>(dialog);
            lastPage = options.ToED->text();
            QTest::mouseClick(options.*button, Qt::LeftButton);
        });
    };
    start();
    pressInDialog(&previewer::TRPSetupForm::CancelBB);
    QTest::mouseClick(form->SBPrint, Qt::LeftButton);
    EXPECT_EQ(lastPage, "1");
    EXPECT_EQ(form->FilePrinter1.StreamMode(), snapshot::smUser);
    EXPECT_TRUE(form->FilePrinter1.KeepDialogSettings());
    EXPECT_TRUE(boxes.shown.empty());

    const QString file = snapshotFile("shown.VFP", 3);
    clickOpenChoosing(file);
    pressInDialog(&previewer::TRPSetupForm::bbtnOK);
    QTest::mouseClick(form->SBPrint, Qt::LeftButton);
    EXPECT_EQ(lastPage, "3");
    EXPECT_EQ(form->FilePrinter1.StreamMode(), snapshot::smFile);
    EXPECT_EQ(form->FilePrinter1.FileName(), file.toStdString());
    EXPECT_EQ(shownTexts(),
              std::vector<std::string>{"No printers are defined, aborting print job."});
}

} // namespace
} // namespace previewer_tests
