/*
 * Drives the print options dialog with simulated clicks and keys, and checks what it shows and
 * what it writes back. FormShow fills the controls from the printer, the component and the report
 * system's remembered settings, and disables the options that are not permitted. OK then writes
 * the page range to the component, and copies, collation and duplex to the device and the
 * remembered settings, while Cancel writes nothing. Tests that change the targets after showing
 * the form do so to prove that OK itself does the writing. The layout tests compare the controls'
 * places with fixed coordinates and with the room the style leaves inside each frame.
 */
#include "preview/RPSetFrm.h"

#include "platform/core/Errors.h"
#include "platform/core/MessageBox.h"
#include "preview/ReportSystem.h"
#include "tests/platform/tray/QtApp.h"
#include "tests/preview/PrintJobFakes.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace preview;
using preview_tests::FakeComponent;
using preview_tests::FakePrinter;

// Wires the form to fakes that live in the fixture. The form is the last member, so it is
// destroyed first, while the objects its pointers refer to still exist.
class SetupForm : public tray_tests::QtTest {
protected:
    SetupForm() {
        form.ReportSystem = &system;
        form.FilePrinter = &component;
        form.Printer = &printer;
        form.RangeMode = true;
    }

    /// Shown without a modal loop, so that the test can type and click.
    void show() {
        // FormShow is called by hand because only ShowModal is expected to run it, and it must
        // come before the window appears so that the controls are already filled.
        form.FormShow();
        form.show();
        // A failed assertion here leaves only this helper. A test that must not go on without a
        // window has to wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    void clickOK() { QTest::mouseClick(form.bbtnOK, Qt::LeftButton); }

    platform::RecordingMessageBoxService boxes;
    platform::ScopedMessageBoxService scoped{boxes};
    TReportSystem system;
    FakePrinter printer;
    // The twelve pages show up again as the default To value "12" and the default selection
    // "1-12".
    FakeComponent component{printer, 12};
    TRPSetupForm form;
};

// The form is not shown and FormShow has not run, so the printer label still reads "(none)".
TEST_F(SetupForm, ControlsCaptionsAndLayout) {
    EXPECT_EQ(form.windowTitle(), "Output Options");
    EXPECT_EQ(form.size(), QSize(353, 242));
    EXPECT_EQ(form.font().family(), "Arial");
    EXPECT_EQ(form.font().pixelSize(), 11);
    EXPECT_EQ(form.RangeGB->font().family(), "MS Sans Serif");
    EXPECT_EQ(form.bbtnOK->font().pixelSize(), 13);
    EXPECT_TRUE(form.bbtnOK->isDefault());
    // The object names must equal the member names, since the controls are also looked up by name.
    EXPECT_EQ(form.findChild<QPushButton*>("bbtnOK"), form.bbtnOK);
    EXPECT_EQ(form.findChild<QLineEdit*>("SelectionED"), form.SelectionED);

    // The dialog's own controls and frames stand where they were laid out.
    struct Place {
        QWidget* widget;
        QString caption;
        QRect geometry;
    };
    const Place places[] = {
        {form.bbtnOK, "   OK   ", {271, 52, 75, 25}},
        {form.CancelBB, "Cancel", {271, 84, 75, 25}},
        {form.SetupBB, "&Setup", {271, 116, 75, 25}},
        {form.GroupBox1, "Selected Printer", {5, 3, 341, 36}},
        {form.PageControl1, "", {5, 40, 259, 124}},
        {form.RangeGB, "Print Range", {0, 0, 259, 124}},
        {form.GroupBox2, "Options", {5, 170, 184, 65}},
    };
    for (const Place& p : places) {
        EXPECT_EQ(p.widget->geometry(), p.geometry) << p.caption.toStdString();
        // Buttons carry the caption as text and group boxes as title. PageControl1 is neither, so
        // its empty caption is not compared.
        if (auto* b = qobject_cast<QAbstractButton*>(p.widget)) {
            EXPECT_EQ(b->text(), p.caption);
        }
        if (auto* g = qobject_cast<QGroupBox*>(p.widget)) {
            EXPECT_EQ(g->title(), p.caption);
        }
    }

    // Inside each frame the controls keep their sizes and their places to one another; the
    // style may move them together (right or down only) to clear its title and border.
    struct Inside {
        QWidget* widget;
        QRect laidOut;
    };
    // Where a row takes its size from the control itself, the size comparison always holds and
    // only the place is tested.
    const auto size = [](const QWidget* w) {
        return w->size();
    };
    const std::pair<QGroupBox*, std::vector<Inside>> frames[] = {
        {form.GroupBox1, {{form.PrinterLabel, {{10, 15}, size(form.PrinterLabel)}}}},
        {form.RangeGB,
         {{form.AllRB, {8, 16, 153, 17}},
          {form.SelectionRB, {8, 36, 153, 17}},
          {form.PagesRB, {8, 56, 153, 17}},
          {form.SelectionLabel, {{8, 84}, size(form.SelectionLabel)}},
          {form.SelectionED, {56, 80, 105, 21}},
          {form.FromLabel, {{8, 84}, size(form.FromLabel)}},
          {form.FromED, {40, 80, 41, 21}},
          {form.ToLabel, {{88, 84}, size(form.ToLabel)}},
          {form.ToED, {104, 80, 57, 21}}}},
        {form.GroupBox2,
         {{form.CopiesLabel, {{17, 19}, size(form.CopiesLabel)}},
          {form.CopiesED, {18, 35, 49, 22}},
          {form.CollateCK, {{115, 17}, size(form.CollateCK)}},
          {form.DuplexCK, {{115, 40}, size(form.DuplexCK)}}}},
    };
    for (const auto& [frame, controls] : frames) {
        SCOPED_TRACE(frame->title().toStdString());
        // The number of direct children has to match the table, so a control added to a frame
        // without a row here fails the test.
        EXPECT_EQ(frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(),
                  static_cast<qsizetype>(controls.size()));
        // The first control's offset is demanded of all the others. If AllRB stood at (8, 20)
        // instead of (8, 16), the shift would be (0, 4) and FromED would be expected at (40, 84).
        const QPoint shift = controls.front().widget->pos() - controls.front().laidOut.topLeft();
        EXPECT_GE(shift.x(), 0);
        EXPECT_GE(shift.y(), 0);
        for (const Inside& c : controls) {
            EXPECT_EQ(c.widget->parentWidget(), frame) << c.widget->objectName().toStdString();
            EXPECT_EQ(c.widget->geometry(), c.laidOut.translated(shift))
                << c.widget->objectName().toStdString();
        }
    }
    EXPECT_EQ(form.PrinterLabel->text(), "(none)");
    EXPECT_EQ(form.PrinterLabel->width(), 250);
    EXPECT_EQ(form.CopiesLabel->text(), "&Copies");
    EXPECT_EQ(form.CollateCK->text(), "C&ollate");
    EXPECT_EQ(form.DuplexCK->text(), "&Duplex");
    EXPECT_EQ(form.SelectionLabel->text(), "Selection");
    EXPECT_EQ(form.FromLabel->text(), "From");
    EXPECT_EQ(form.ToLabel->text(), "to");
}

/// Whether `inner` lies wholly in `outer`; an empty rectangle (a style without that part)
/// holds nothing.
bool holds(const QRect& outer, const QRect& inner) {
    return !outer.isEmpty() && outer.contains(inner);
}

// The check runs a second time on a screen scaled by 2 (QT_SCALE_FACTOR, see CMakeLists.txt).
TEST_F(SetupForm, NoControlLiesOnItsFramesTitleOrBorder) {
    // Stops the test if the window does not come up, because the geometry below is only settled
    // once it has.
    ASSERT_NO_FATAL_FAILURE(show());
    SCOPED_TRACE(testing::Message() << "at scale " << form.devicePixelRatioF());
    // The search goes through all levels, so it also finds the range frame inside the stacked
    // page.
    const QList<QGroupBox*> frames = form.findChildren<QGroupBox*>();
    ASSERT_EQ(frames.size(), 3);
    for (const QGroupBox* frame : frames) {
        SCOPED_TRACE(frame->title().toStdString());
        // The option the group box paints itself with.
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.textAlignment = frame->alignment();
        option.lineWidth = 1;
        option.midLineWidth = 0;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QStyle* style = frame->style();
        const QRect title =
            style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
        const QRect contents =
            style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, frame);
        // An empty title rectangle intersects nothing and would let every control pass, so it has
        // to be ruled out first. The check for an empty list of controls below serves the same
        // end.
        ASSERT_FALSE(title.isEmpty());
        ASSERT_TRUE(holds(frame->rect(), contents));
        const QList<QWidget*> controls = frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        ASSERT_FALSE(controls.isEmpty());
        // Hidden controls too: each pair of the range line shows in its turn.
        for (const QWidget* control : controls) {
            const std::string name = control->objectName().toStdString();
            EXPECT_FALSE(control->geometry().intersects(title)) << name;
            EXPECT_TRUE(holds(contents, control->geometry()))
                << name << " at " << control->y() << ".." << control->geometry().bottom()
                << ", the contents at " << contents.top() << ".." << contents.bottom();
        }
    }
}

// The state straight after construction, before FormShow has run.
TEST_F(SetupForm, StartState) {
    EXPECT_TRUE(form.AllRB->isChecked());
    EXPECT_FALSE(form.CollateCK->isChecked());
    EXPECT_FALSE(form.DuplexCK->isChecked());
    EXPECT_FALSE(form.SelectionED->isEnabled());
    EXPECT_FALSE(form.SelectionLabel->isEnabled());
    for (QWidget* w : {static_cast<QWidget*>(form.FromLabel), static_cast<QWidget*>(form.FromED),
                       static_cast<QWidget*>(form.ToLabel), static_cast<QWidget*>(form.ToED)}) {
        // isHidden is asked and not isVisible, because in a form that is not shown no child is
        // visible, and the check would prove nothing.
        EXPECT_TRUE(w->isHidden());
    }
    // The range page only comes to the front in FormShow, as the next test shows.
    EXPECT_NE(form.PageControl1->currentWidget(), form.RangePage);
}

TEST_F(SetupForm, ShowFillsPrinterRangeAndRememberedCopies) {
    // Set before the show: the copies field is filled from the remembered settings, while the page
    // fields come from the component.
    system.SystemPrinter.Copies = 4;
    show();
    EXPECT_EQ(form.PrinterLabel->text(), "Office Laser on IP_10.0.0.1");
    EXPECT_EQ(form.PageControl1->currentWidget(), form.RangePage);
    EXPECT_EQ(form.FromED->text(), "1");
    EXPECT_EQ(form.ToED->text(), "12");
    EXPECT_EQ(form.SelectionED->text(), "1-12");
    EXPECT_EQ(form.CopiesED->text(), "4");
    for (QWidget* w : {static_cast<QWidget*>(form.CollateCK), static_cast<QWidget*>(form.CopiesED),
                       static_cast<QWidget*>(form.CopiesLabel),
                       static_cast<QWidget*>(form.DuplexCK), static_cast<QWidget*>(form.SetupBB)}) {
        EXPECT_TRUE(w->isEnabled());
    }
}

// With an empty port the label drops the " on " as well, and does not end in it.
TEST_F(SetupForm, PrinterWithoutPortIsNamedAlone) {
    printer.selected.PortName.clear();
    form.FormShow();
    EXPECT_EQ(form.PrinterLabel->text(), "Office Laser");
}

// Without a printer the remembered copies are still filled in; the fields are merely disabled.
TEST_F(SetupForm, WithoutPrintersTheOptionsAreDisabled) {
    printer.noPrinters = true;
    system.SystemPrinter.Copies = 2;
    form.FormShow();
    EXPECT_EQ(form.PrinterLabel->text(), "No printers installed!");
    EXPECT_EQ(form.CopiesED->text(), "2");
    for (QWidget* w : {static_cast<QWidget*>(form.CollateCK), static_cast<QWidget*>(form.CopiesED),
                       static_cast<QWidget*>(form.CopiesLabel),
                       static_cast<QWidget*>(form.DuplexCK), static_cast<QWidget*>(form.SetupBB)}) {
        EXPECT_FALSE(w->isEnabled());
    }
}

// Takes away one permission at a time and expects exactly its own controls to be disabled. As the
// same form is used throughout, FormShow must also enable again what the case before had disabled.
TEST_F(SetupForm, PermissionsDisableTheirOptions) {
    struct Case {
        TSystemSetup removed;
        std::vector<QWidget*> disabled;
    };
    const Case cases[] = {
        {ssAllowCollate, {form.CollateCK}},
        {ssAllowCopies, {form.CopiesED, form.CopiesLabel}},
        {ssAllowDuplex, {form.DuplexCK}},
        {ssAllowPrinterSetup, {form.SetupBB}},
    };
    const std::vector<QWidget*> options{form.CollateCK, form.CopiesED, form.CopiesLabel,
                                        form.DuplexCK, form.SetupBB};
    for (const Case& c : cases) {
        // The default set holds all four permissions, so starting from it keeps the cases
        // independent of each other.
        system.SystemSetups = TSystemSetups();
        system.SystemSetups.Exclude(c.removed);
        form.FormShow();
        for (QWidget* w : options) {
            const bool expectDisabled =
                std::find(c.disabled.begin(), c.disabled.end(), w) != c.disabled.end();
            EXPECT_EQ(w->isEnabled(), !expectDisabled) << int(c.removed);
        }
    }
}

TEST_F(SetupForm, PrinterThatCannotBeOpenedFailsTheShow) {
    printer.onOpen = [] {
        throw platform::EReportError("Invalid Printer - Office Laser on IP_10.0.0.1 (drv)");
    };
    // The failure has to leave ShowModal before the modal loop starts; otherwise the form would
    // stay open and the test would hang there.
    EXPECT_THROW(form.ShowModal(), platform::EReportError);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(SetupForm, KeyFiltersDropOtherCharacters) {
    show();
    struct Case {
        QLineEdit* edit;
        const char* typed;
        const char* kept;
    };
    // Brings up and enables the From and To fields, which have to receive keys below.
    form.PagesRB->click();
    const Case digitsOnly[] = {{form.CopiesED, "1a2-,b 3.", "123"},
                               {form.FromED, "x7-9", "79"},
                               {form.ToED, "+1e2", "12"}};
    for (const Case& c : digitsOnly) {
        c.edit->clear();
        QTest::keyClicks(c.edit, c.typed);
        EXPECT_EQ(c.edit->text(), c.kept) << c.typed;
    }
    form.SelectionRB->click();
    form.SelectionED->clear();
    // The selection field takes digits, hyphens and commas. From "1-3, 7;odd,9" the blank, the
    // semicolon and the letters fall out, leaving "1-3,7,9", so a word such as odd cannot be typed
    // here.
    QTest::keyClicks(form.SelectionED, "1-3, 7;odd,9");
    EXPECT_EQ(form.SelectionED->text(), "1-3,7,9");
    // Backspace arrives as a key press too, and the filter must let it through.
    QTest::keyClick(form.SelectionED, Qt::Key_Backspace);
    EXPECT_EQ(form.SelectionED->text(), "1-3,7,");
}

TEST_F(SetupForm, RadioButtonsSwitchThePairs) {
    show();
    // Visibility and enabling are reported apart because the buttons change them apart: going from
    // Selection to Pages hides the selection field but leaves it enabled.
    const auto shownEnabled = [](QWidget* w) {
        return std::string(w->isVisible() ? "shown" : "hidden") +
               (w->isEnabled() ? "+enabled" : "+disabled");
    };
    form.SelectionRB->click();
    EXPECT_EQ(shownEnabled(form.SelectionED), "shown+enabled");
    EXPECT_EQ(shownEnabled(form.SelectionLabel), "shown+enabled");
    EXPECT_EQ(shownEnabled(form.FromED), "hidden+enabled");
    form.PagesRB->click();
    EXPECT_EQ(shownEnabled(form.SelectionED), "hidden+enabled");
    EXPECT_EQ(shownEnabled(form.FromED), "shown+enabled");
    EXPECT_EQ(shownEnabled(form.ToLabel), "shown+enabled");
    // All pages brings back the From and To pair, though disabled, and disables the selection
    // field too.
    form.AllRB->click();
    EXPECT_EQ(shownEnabled(form.SelectionED), "hidden+disabled");
    EXPECT_EQ(shownEnabled(form.FromED), "shown+disabled");
    EXPECT_EQ(shownEnabled(form.ToED), "shown+disabled");
}

TEST_F(SetupForm, OKWritesTheRange) {
    struct Case {
        QRadioButton* choice;
        QString selection;
        QString from;
        QString to;
        TPrintRange expected;
    };
    // Only the fields of the chosen button count. All ignores "2-3" and gives 1 to 9999, an empty
    // selection comes to the same, and From 3 to 2 is passed on as typed, neither swapped nor
    // refused.
    const Case cases[] = {
        {form.AllRB, "2-3", "2", "3", {1, 9999, ""}},
        {form.SelectionRB, "1-3,7", "2", "3", {1, 9999, "1-3,7"}},
        {form.SelectionRB, "", "2", "3", {1, 9999, ""}},
        {form.PagesRB, "2-3", "3", "2", {3, 2, ""}},
    };
    for (const Case& c : cases) {
        // OK closes the form, so each round has to show it again.
        show();
        // Filled after the show with values no case expects, so that a field which OK left
        // unwritten would be noticed.
        component.Range = {5, 6, "leftover"};
        c.choice->click();
        form.SelectionED->setText(c.selection);
        form.FromED->setText(c.from);
        form.ToED->setText(c.to);
        clickOK();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(component.Range.FirstPage, c.expected.FirstPage)
            << c.choice->text().toStdString();
        EXPECT_EQ(component.Range.LastPage, c.expected.LastPage);
        EXPECT_EQ(component.Range.PageSelection, c.expected.PageSelection);
    }
    EXPECT_TRUE(boxes.shown.empty());
}

// One OK has three targets: the component's count, the device, and the settings remembered for the
// next time the form is shown.
TEST_F(SetupForm, OKSetsAndRemembersCopiesAndCollation) {
    show();
    form.CopiesED->setText("3");
    form.CollateCK->setChecked(true);
    clickOK();
    EXPECT_EQ(component.Copies(), 3);
    EXPECT_EQ(printer.device.GetCopies(), 3);
    EXPECT_TRUE(printer.device.GetCollate());
    EXPECT_EQ(system.SystemPrinter.Copies, 3);
    EXPECT_TRUE(system.SystemPrinter.Collate);
}

// An empty copies field means no change: the component keeps its 2, and the remembered count stays
// at 1 instead of taking over that 2.
TEST_F(SetupForm, OKWithoutANumberOfCopiesKeepsTheCount) {
    component.SetCopies(2);
    show();
    form.CopiesED->clear();
    clickOK();
    EXPECT_EQ(component.Copies(), 2);
    EXPECT_EQ(system.SystemPrinter.Copies, 1);
}

// The check box knows only on and off, while the device has two duplex modes. Checking it turns
// mode 0 into 1 but leaves an existing 2 alone; clearing it turns 2 into 0. The remembered value
// moves in step.
TEST_F(SetupForm, OKDuplexKeepsAModeAlreadySet) {
    struct Case {
        int deviceBefore;
        TDuplex rememberedBefore;
        bool checked;
        int deviceAfter;
        TDuplex rememberedAfter;
    };
    const Case cases[] = {
        {0, dupSimplex, true, 1, dupVertical},
        {2, dupHorizontal, true, 2, dupHorizontal},
        {1, dupVertical, true, 1, dupVertical},
        {2, dupHorizontal, false, 0, dupSimplex},
    };
    for (const Case& c : cases) {
        show();
        // Set after the show, so OK has to go by the device's mode at the moment of the click.
        printer.device.SetDuplex(c.deviceBefore);
        system.SystemPrinter.Duplex = c.rememberedBefore;
        form.DuplexCK->setChecked(c.checked);
        clickOK();
        EXPECT_EQ(printer.device.GetDuplex(), c.deviceAfter) << c.deviceBefore << c.checked;
        EXPECT_EQ(system.SystemPrinter.Duplex, c.rememberedAfter) << c.deviceBefore << c.checked;
    }
}

// Setters reach disabled controls as well, so the form really holds new values here, and the test
// shows that OK writes none of them.
TEST_F(SetupForm, OKLeavesOptionsAloneWhenNotAllowed) {
    system.SystemSetups = TSystemSetups(0);
    show();
    form.CopiesED->setText("5");
    form.CollateCK->setChecked(true);
    form.DuplexCK->setChecked(true);
    clickOK();
    EXPECT_EQ(component.Copies(), 1);
    EXPECT_FALSE(printer.device.GetCollate());
    EXPECT_EQ(printer.device.GetDuplex(), 0);
    EXPECT_EQ(system.SystemPrinter.Copies, 1);
}

// The fields are converted in order, and the first failure ends the writing but not the closing.
// With From empty, To is never used: "4" is ignored and the range becomes 1 to 9999. With To
// empty, the From value 3 has already been taken.
TEST_F(SetupForm, OKWithAnEmptyPageFieldStillClosesWithOK) {
    struct Case {
        QString from;
        QString to;
        int firstPage;
    };
    const Case cases[] = {{"", "4", 1}, {"3", "", 3}};
    for (const Case& c : cases) {
        // The recorder belongs to the whole fixture, so it is emptied to count one box for each
        // round.
        boxes.shown.clear();
        show();
        form.PagesRB->click();
        form.FromED->setText(c.from);
        form.ToED->setText(c.to);
        form.CopiesED->setText("6");
        form.DuplexCK->setChecked(true);
        clickOK();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_FALSE(form.isVisible());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "'' is not a valid integer value.");
        EXPECT_EQ(boxes.shown[0].kind, platform::MessageKind::Error);
        // The job then runs from the From number (or 1) to the end.
        EXPECT_EQ(component.Range.FirstPage, c.firstPage);
        EXPECT_EQ(component.Range.LastPage, 9999);
        // The later steps are skipped.
        EXPECT_EQ(component.Copies(), 1);
        EXPECT_EQ(printer.device.GetDuplex(), 0);
        EXPECT_EQ(system.SystemPrinter.Copies, 1);
    }
}

TEST_F(SetupForm, CancelWritesNothing) {
    show();
    // Set after the show and different from what the form displays, so any writing on Cancel would
    // change it.
    component.Range = {4, 5, ""};
    form.SelectionRB->click();
    form.CopiesED->setText("7");
    QTest::mouseClick(form.CancelBB, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(component.Range.FirstPage, 4);
    EXPECT_EQ(component.Copies(), 1);
}

// The printer selection can change even when the setup returns false, so the label must be read
// afresh after both results.
TEST_F(SetupForm, SetupRefreshesTheLabelEitherWay) {
    show();
    printer.onSetup = [this] {
        printer.selected = {"Plotter", "", ""};
        return true;
    };
    QTest::mouseClick(form.SetupBB, Qt::LeftButton);
    EXPECT_EQ(printer.setups, 1);
    EXPECT_EQ(form.PrinterLabel->text(), "Plotter");
    printer.onSetup = [this] {
        printer.selected = {"Label Writer", "", "USB1"};
        return false;
    };
    QTest::mouseClick(form.SetupBB, Qt::LeftButton);
    EXPECT_EQ(form.PrinterLabel->text(), "Label Writer on USB1");
}

} // namespace
