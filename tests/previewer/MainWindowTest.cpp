// The window as a user meets it: its bars, the document the command line picks, and the
// failures on the way there.
#include "previewer/PackageExpander.h"
#include "snapshot/RPDefine.h"
#include "tests/previewer/MainWindowFixture.h"

#include <QFileInfo>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace previewer_tests {
namespace {

using platform::MessageBoxRequest;
using platform::MessageButtons;
using platform::MessageKind;
using previewer::TFilePreview;

// Builds the whole request a failure should raise. Tests compare it by equality with what the box
// service recorded, so a different title, kind or button set fails them just as a different text
// does.
MessageBoxRequest errorBox(std::string text) {
    return {std::move(text), "ValMor File Previewer", MessageKind::Error, MessageButtons::Ok};
}

// Puts the file name in place of the two characters of the first "%s". The message must contain
// that marker: without it find() returns npos and replace() throws std::out_of_range.
std::string inputStreamError(const QString& file) {
    std::string text(snapshot::kMsgInputStreamError);
    return text.replace(text.find("%s"), 2, file.toStdString());
}

TEST_F(MainWindowTest, ToolBarButtonsStandWhereTheyBelongWithTheirCaptionsAndHints) {
    // A missing file keeps the window as it was made: only Open and Done can be used.
    start({QString::fromStdString((folder / "none.VFP").string())});
    struct Case {
        QToolButton* button;
        const char* caption;
        const char* hint;
        bool enabled;
        int left;
    };
    // The left edges are written out because the step between buttons is not constant: it
    // alternates between 55 and 56 pixels (6, 61, 117, 172 and so on). With buttons 53 wide, that
    // leaves gaps of 2 or 3 pixels.
    const Case cases[] = {
        {form->SpeedButton1, "Open", "Open File", true, 6},
        {form->SBZoomIn, "Zoom In", "Zoom In", false, 61},
        {form->SBZoomOut, "Zoom Out", "Zoom Out", false, 117},
        {form->SBZoomPageWidth, "Pg Width", "Zoom Page Width", false, 172},
        {form->SBZoomPage, "Whole Pg", "Zoom Whole Page", false, 228},
        {form->SBPrevPage, "Prev Pg", "Prev Page", false, 283},
        {form->SBNextPage, "Next Pg", "Next Page", false, 339},
        {form->SBPrint, "Print", "Print", false, 394},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.button->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(c.button->toolTip(), QString::fromLatin1(c.hint));
        EXPECT_EQ(c.button->isEnabled(), c.enabled);
        EXPECT_EQ(c.button->geometry(), QRect(c.left, 4, 53, 35));
    }
    EXPECT_EQ(form->SB_ALDone->text(), "Done");
    EXPECT_EQ(form->SB_ALDone->toolTip(), "Accept Changes and Close");
    EXPECT_TRUE(form->SB_ALDone->isEnabled());
    EXPECT_EQ(form->Panel3->height(), 44);
    EXPECT_EQ(form->Panel2->height(), 32);
    EXPECT_FALSE(form->Panel2->isEnabled());
    // A missing file is passed over silently, so no box is expected here.
    EXPECT_TRUE(boxes.shown.empty());

    // Done keeps to the right end; the file label stretches; the fields keep to the right.
    const int doneGap = form->Panel3->width() - form->SB_ALDone->geometry().right();
    // The distance is measured from the panel's right edge to the field's left edge, so it stays
    // constant only if the field moves with that edge and does not stretch.
    const int zoomGap = form->Panel2->width() - form->ZoomEdit->x();
    const int labelWidth = form->Label_FileName->width();
    form->resize(form->width() + 150, form->height() + 40);
    // Lets the pending resize and layout events run, so that the geometry read below is the
    // settled one.
    QCoreApplication::processEvents();
    // QRect::right() is left + width - 1, so this distance is one pixel more than the visible gap.
    // That does no harm, because it is compared only with a value measured the same way.
    EXPECT_EQ(form->Panel3->width() - form->SB_ALDone->geometry().right(), doneGap);
    EXPECT_EQ(form->Panel2->width() - form->ZoomEdit->x(), zoomGap);
    // The label takes the full 150 pixels of added width. If the fields took a share, this would
    // fail even though their distance to the right edge still held.
    EXPECT_EQ(form->Label_FileName->width(), labelWidth + 150);
    EXPECT_EQ(form->SBPrint->x(), 394);
}

TEST_F(MainWindowTest, InformationBarAtTheDefaultWidth) {
    // Without arguments the window is not maximized, which is what makes fixed pixel positions
    // meaningful here.
    start();
    struct Case {
        QWidget* control;
        int left;
    };
    const Case cases[] = {{form->Label_FileName, 10}, {form->Label1, 303},
                          {form->ZoomEdit, 354},      {form->Label2, 420},
                          {form->PageEdit, 466},      {form->PageLabel, 525}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        EXPECT_EQ(c.control->x(), c.left);
    }
    // The widths fit the left edges checked above: the label ends at 10 + 287 = 297, before Label1
    // at 303; the zoom field at 354 + 57 = 411, before Label2 at 420; and the page field at 466 +
    // 49 = 515, before PageLabel at 525.
    EXPECT_EQ(form->Label_FileName->width(), 287);
    EXPECT_EQ(form->ZoomEdit->width(), 57);
    EXPECT_EQ(form->PageEdit->width(), 49);
    EXPECT_EQ(form->Label1->text(), "Zoom %");
    EXPECT_EQ(form->Label2->text(), "Page #");
    EXPECT_GE(form->ScrollBox1->width(), 630);
    EXPECT_GE(form->ScrollBox1->height(), 315);

    // Tab goes from the page field to the zoom field.
    form->PageEdit->setFocus();
    QTest::keyClick(form->PageEdit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->ZoomEdit);
}

TEST_F(MainWindowTest, WithoutArgumentsTheBuiltInPrintoutIsShownAtOneHundredPercent) {
    start();
    EXPECT_EQ(form->windowTitle(), "VALMOR File Previewer 3.0");
    EXPECT_EQ(form->OpenDialog1->nameFilters(), QStringList{"Valmor File Preview (*.VFP *.VPZ)"});
    EXPECT_TRUE(form->DocumentShown);
    EXPECT_TRUE(controlsEnabled());
    EXPECT_EQ(form->ZoomEdit->text(), "100.0");
    EXPECT_EQ(form->PageEdit->text(), "1");
    EXPECT_EQ(form->PageLabel->text(), "Page 1 of 1");
    EXPECT_EQ(form->Label_FileName->text(), "File Name :");
    EXPECT_FALSE(form->isMaximized());
    // A non-null DefaultPrintout together with stream mode smUser marks the built-in document.
    // When a snapshot is opened from disk, the pointer is null instead.
    EXPECT_NE(form->DefaultPrintout, nullptr);
    EXPECT_EQ(form->FilePreview1.StreamMode(), snapshot::smUser);
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(boxes.shown.empty()) << shownTexts().front();
}

TEST_F(MainWindowTest, ASnapshotOnTheCommandLineIsShownMaximizedAtPageWidth) {
    const QString file = snapshotFile("report.vfp", 3);
    start({file});
    EXPECT_TRUE(form->DocumentShown);
    EXPECT_TRUE(controlsEnabled());
    EXPECT_TRUE(form->isMaximized());
    EXPECT_EQ(form->Label_FileName->text(), file);
    EXPECT_EQ(form->PageLabel->text(), "Page 1 of 3");
    // The expected zoom is asked of the preview, since a maximized window has no width that could
    // be written here as a number.
    EXPECT_EQ(form->ZoomEdit->text(), zoomText(form->FilePreview1.FitWidthZoom()));
    EXPECT_EQ(form->DefaultPrintout, nullptr);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainWindowTest, APackageInLowerCaseIsExpandedAndItsSnapshotShown) {
    const std::string bytes = asText(snapshotBytes(2));
    // The second entry shows that a package may carry other files beside the snapshot that shares
    // its base name.
    const QString packagePath = package("a1.vpz", {{"a1.VFP", bytes}, {"notes.txt", "n"}});
    start({packagePath});
    const QString snapshotPath = QString::fromStdString((folder / "a1.VFP").string());
    EXPECT_TRUE(QFileInfo::exists(snapshotPath));
    // The preview reads the expanded a1.VFP in the package's own folder, while the label goes on
    // showing the package the user named. The two paths must not be confused.
    EXPECT_EQ(QString::fromStdString(form->FilePreview1.FileName()), snapshotPath);
    EXPECT_EQ(form->Label_FileName->text(), packagePath);
    EXPECT_EQ(form->PageLabel->text(), "Page 1 of 2");
    EXPECT_TRUE(form->isMaximized());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainWindowTest, DocumentsThatCannotBeShownLeaveTheWindowEmpty) {
    const std::string bytes = asText(snapshotBytes(1));
    struct Case {
        const char* what;
        // Files are made when a case runs, not when the table is built, so one case's files do not
        // exist while an earlier one is running. The lambdas capture by reference, so the locals
        // they use are declared before the table.
        std::function<QString()> make;
        std::vector<MessageBoxRequest> expected;
    };
    const QString stalePackage = QString::fromStdString((folder / "old.vpz").string());
    const QString staleSnapshot = QString::fromStdString((folder / "old.VFP").string());
    const Case cases[] = {
        {"missing file",
         [&] { return QString::fromStdString((folder / "gone.VFP").string()); },
         {}},
        {"not a ZIP archive",
         [&] { return QString::fromStdString(folder.write("bad.VPZ", "junk").string()); },
         {errorBox(std::string(previewer::kMsgExpandFailed))}},
        {"package without its snapshot, a stale one beside it",
         [&] {
             // The stale file is a valid snapshot with the name the package should have produced,
             // while the package holds only other.VFP. Showing the stale file would look like
             // success, so the case expects an error naming that path.
             folder.write("old.VFP", bytes);
             package("old.vpz", {{"other.VFP", bytes}});
             return stalePackage;
         },
         {errorBox(inputStreamError(staleSnapshot))}},
        {"not a snapshot",
         [&] { return QString::fromStdString(folder.write("text.VFP", "hello").string()); },
         {errorBox(std::string(snapshot::kMsgUnexpectedHeaderCode))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Boxes are cleared before each case so that the comparison covers this case alone,
        // including the missing file, which expects none.
        boxes.shown.clear();
        start({c.make()});
        EXPECT_EQ(boxes.shown, c.expected);
        EXPECT_TRUE(controlsDisabled());
        EXPECT_FALSE(form->FilePreview1.Previewing());
        EXPECT_FALSE(form->isMaximized());
        EXPECT_TRUE(form->SpeedButton1->isEnabled());
    }
    // The old snapshot is gone after the failed expansion, so it cannot be mistaken for the
    // package's content.
    EXPECT_FALSE(QFileInfo::exists(staleSnapshot));
}

/// Records, with each box, whether the window was on screen and painted when the box came.
class BoxesOverTheWindow final : public platform::MessageBoxService {
public:
    // Answers at once with Ok, so the test does not stop at a modal box. Each call adds one entry
    // to both lists, which keeps them in step by index.
    platform::MessageResult show(const platform::MessageBoxRequest& request) override {
        // The handle is null until the widget has a native window, and such a box is recorded as
        // not on screen.
        const QWindow* handle = window ? window->windowHandle() : nullptr;
        onScreen.push_back(handle && handle->isVisible() && handle->isExposed());
        texts.push_back(request.text);
        return platform::MessageResult::Ok;
    }
    // Not owned. It must be set before the window is shown; a box raised while it is still null is
    // recorded as false.
    QWidget* window = nullptr;
    std::vector<bool> onScreen;
    std::vector<std::string> texts;
};

TEST_F(MainWindowTest, ABadFileOnTheCommandLineIsReportedOverTheEmptyWindow) {
    struct Case {
        const char* what;
        std::function<QString()> make;
        std::string text;
    };
    const Case cases[] = {
        {"not a snapshot",
         [&] { return QString::fromStdString(folder.write("text.VFP", "hello").string()); },
         std::string(snapshot::kMsgUnexpectedHeaderCode)},
        {"not a ZIP archive",
         [&] { return QString::fromStdString(folder.write("bad.VPZ", "junk").string()); },
         std::string(previewer::kMsgExpandFailed)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxesOverTheWindow recorder;
        // Declared after the recorder, so it is destroyed first and the recorder outlives its time
        // as the service in use.
        const platform::ScopedMessageBoxService useRecorder(recorder);
        // The form is built here and not through start(), because the recorder needs its pointer
        // between construction and show().
        form = std::make_unique<previewer::TForm_MTPrev>(QStringList{c.make()});
        recorder.window = form.get();
        form->show();
        // Runs the event loop until the form reports that it has been shown, for at most 5000 ms.
        // The assertion ends the test on a timeout, since the checks below would then mean
        // nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->FormShown(); }, 5000));
        EXPECT_EQ(recorder.texts, std::vector<std::string>{c.text});
        // A list with a single true requires exactly one box and requires that the window was
        // already exposed when it came.
        EXPECT_EQ(recorder.onScreen, std::vector<bool>{true});
        EXPECT_TRUE(controlsDisabled());
        EXPECT_EQ(form->windowTitle(), "VALMOR File Previewer 3.0");
    }
}

TEST_F(MainWindowTest, DashPInAnyCasePrintsAndClosesTheWindow) {
    // No print service is reachable in the tests, so printing reports that no printer is
    // defined; the window still closes after it.
    const QString file = snapshotFile("print.VFP", 3);
    start({file, "-p"});
    EXPECT_FALSE(form->isMaximized());
    // With the switch the file goes to the printer component; the preview is not previewing at the
    // end.
    EXPECT_EQ(form->FilePrinter1.FileName(), file.toStdString());
    EXPECT_EQ(shownTexts(),
              std::vector<std::string>{"No printers are defined, aborting print job."});
    // The window may close after start() has returned, so its disappearance is waited for and not
    // checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 5000));
    EXPECT_FALSE(form->FilePreview1.Previewing());
}

TEST_F(MainWindowTest, DoneAndTheCloseBoxEndThePreviewAndCloseTheWindow) {
    const QString file = snapshotFile("close.VFP", 2);
    for (const bool done : {true, false}) {
        SCOPED_TRACE(done ? "Done" : "close box");
        start({file});
        // Without a running preview beforehand, the check after closing would pass without proving
        // anything.
        ASSERT_TRUE(form->FilePreview1.Previewing());
        if (done) {
            QTest::mouseClick(form->SB_ALDone, Qt::LeftButton);
        } else {
            form->close();
        }
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(form->FilePreview1.Previewing());
    }
    // Closing must also release the built-in printout, which exists only when no file was given.
    start();
    form->close();
    EXPECT_EQ(form->DefaultPrintout, nullptr);
    EXPECT_TRUE(boxes.shown.empty());
}

/// A snapshot of `pages` empty pages in which the pages listed in `bad` hold a record code that
/// no snapshot has.
QString withBadPages(const testing_support::TempDir& folder, const std::string& name, int pages,
                     const std::vector<int>& bad) {
    testing_support::SnapshotFileBuilder builder;
    for (int page = 1; page <= pages; ++page) {
        builder.page();
        if (std::find(bad.begin(), bad.end(), page) != bad.end()) {
            // The bad code lies between the page's start and its end, so the surrounding structure
            // stays whole. The failure comes when that page is needed: a file whose page 2 is bad
            // still opens on page 1.
            builder.out.u8(200);
        }
        builder.endPage();
    }
    const std::vector<std::uint8_t> bytes = builder.finish();
    return QString::fromStdString(
        folder.write(name, std::vector<unsigned char>(bytes.begin(), bytes.end())).string());
}

TEST_F(MainWindowTest, AfterAPageThatFailsThePagesThatCanBeShownStillCan) {
    const std::string failure(snapshot::kMsgUnexpectedCode);
    start({withBadPages(folder, "bad2.VFP", 3, {2})});
    ASSERT_TRUE(form->FilePreview1.Previewing());
    const auto click = [](QToolButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        /// The label afterwards, and the boxes shown by the step.
        const char* label;
        std::vector<std::string> boxes;
    };
    // The steps share one window, so each starts where the last one ended and their order matters.
    // Next Pg from 1 fails on page 2 and stays on 1; the page field jumps to 3 without touching 2;
    // Prev Pg from 3 fails on 2 and stays on 3. The zoom steps between check that the page still
    // showing can be redrawn without a new box.
    const Step steps[] = {
        {"Next Pg onto the bad page", [&] { click(form->SBNextPage); }, "Page 1 of 3", {failure}},
        {"Whole Pg", [&] { click(form->SBZoomPage); }, "Page 1 of 3", {}},
        {"Zoom In", [&] { click(form->SBZoomIn); }, "Page 1 of 3", {}},
        {"the page field past the bad page",
         [&] { enter(form->PageEdit, "3"); },
         "Page 3 of 3",
         {}},
        {"Prev Pg onto the bad page", [&] { click(form->SBPrevPage); }, "Page 3 of 3", {failure}},
        {"Pg Width", [&] { click(form->SBZoomPageWidth); }, "Page 3 of 3", {}},
        {"the page field back to 1", [&] { enter(form->PageEdit, "1"); }, "Page 1 of 3", {}},
        {"Prev Pg on page 1", [&] { click(form->SBPrevPage); }, "Page 1 of 3", {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        boxes.shown.clear();
        step.act();
        EXPECT_EQ(shownTexts(), step.boxes);
        EXPECT_EQ(form->PageLabel->text(), QString::fromLatin1(step.label));
        // Takes the second word of the label, so "Page 3 of 3" gives "3". Label and page field
        // must agree even after a failed move.
        EXPECT_EQ(form->PageEdit->text(), QString::fromLatin1(step.label).section(' ', 1, 1));
        EXPECT_EQ(form->ZoomEdit->text(), zoomText(form->FilePreview1.ZoomFactor()));
        // The picture on screen is drawn at the zoom in force.
        const TFilePreview& preview = form->FilePreview1;
        // The size is worked out from the current zoom for a page of 8.5 by 11 inches, so a
        // picture left over from an earlier zoom would not match.
        const preview::TBitmapSize size =
            preview::PageBitmapSize(8.5, 11.0, preview.ScreenXDPI(), preview.ScreenYDPI(),
                                    preview.ZoomFactor(), 0, preview::rtNone);
        EXPECT_EQ(preview.Picture()->size(), QSize(size.width, size.height));
    }
}

TEST_F(MainWindowTest, AFileWhoseFirstPageFailsLeavesTheWindowEmptyAndOpenWorks) {
    // Here page 1 is the bad one, so there is no earlier page to fall back on and the window stays
    // empty.
    start({withBadPages(folder, "bad1.VFP", 2, {1})});
    EXPECT_EQ(shownTexts(), std::vector<std::string>{std::string(snapshot::kMsgUnexpectedCode)});
    EXPECT_TRUE(controlsDisabled());
    EXPECT_FALSE(form->FilePreview1.Previewing());

    boxes.shown.clear();
    // The same window is used again, which shows that the failed load left nothing behind that
    // blocks a good file.
    clickOpenChoosing(snapshotFile("good.VFP", 2));
    EXPECT_TRUE(boxes.shown.empty()) << shownTexts().front();
    EXPECT_TRUE(controlsEnabled());
    EXPECT_EQ(form->PageLabel->text(), "Page 1 of 2");

    // Opened again: the buttons stay enabled, and those that need a page do nothing.
    clickOpenChoosing(withBadPages(folder, "bad1.VFP", 2, {1}));
    // Drops whatever opening the bad file reported, so that the final check covers only the clicks
    // and the entry below.
    boxes.shown.clear();
    QTest::mouseClick(form->SBZoomPageWidth, Qt::LeftButton);
    QTest::mouseClick(form->SBZoomPage, Qt::LeftButton);
    QTest::mouseClick(form->SBNextPage, Qt::LeftButton);
    // With no page shown, even a zoom of -1 must pass without a box.
    enter(form->ZoomEdit, "-1");
    EXPECT_TRUE(boxes.shown.empty()) << shownTexts().front();
}

} // namespace
} // namespace previewer_tests
