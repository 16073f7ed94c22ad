/*
 * Lays out an options dialog at fixed pixel positions and carries values between its fields and
 * the objects the caller sets beforehand: the printing component, the shared printer and the
 * report system. Each of the three may be null, and the steps that need it are then skipped.
 * ShowModal fills the fields through FormShow before the event loop starts; the radio buttons then
 * switch which page fields are shown and enabled. Nothing typed or ticked reaches the outside
 * objects until OK runs bbtnOKClick, whereas Setup acts on the printer at once. The permissions in
 * the report system's SystemSetups decide both which options are enabled and which are written
 * back.
 */
#include "preview/RPSetFrm.h"

#include "platform/core/IntegerText.h"
#include "platform/core/TextCodec.h"
#include "platform/widgets/EventHandler.h"
#include "platform/widgets/ScreenFont.h"
#include "preview/PrintJob.h"
#include "preview/ReportSystem.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>

#include <algorithm>
#include <optional>
#include <string>

namespace preview {

namespace {

/// Drops typed characters outside `allowed`; backspace and keys that type nothing pass.
class TypedCharFilter final : public QObject {
public:
    TypedCharFilter(QString allowed, QObject* parent)
        : QObject(parent)
        , allowed_(std::move(allowed)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only key presses are examined. Text set by the program, such as "1-12" from FormShow, or
        // pasted into the field does not pass through here, so the conversions on OK must still
        // cope with other characters.
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            if (!text.isEmpty() && text != QStringLiteral("\b") && isTyped(text)) {
                for (const QChar c : text) {
                    if (!allowed_.contains(c)) {
                        // Returning true ends the event here, so the field never sees the key; one
                        // character outside the set drops the whole key press.
                        return true;
                    }
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    /// Control keys (Enter, Escape, Tab, Delete) type no character, so the filter leaves them
    /// to the field and the dialog.
    static bool isTyped(const QString& text) {
        for (const QChar c : text) {
            // Qt reports Enter as "\r" (0x0D), Escape as 0x1B and Delete as 0x7F, so key text
            // alone does not mean that a character is typed.
            if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
                return false;
            }
        }
        return true;
    }

    QString allowed_;
};

// Positions are relative to the widget's parent. Handing the widget back lets creation, placement
// and assignment to a member stand in one expression.
template <typename Widget>
Widget* place(Widget* widget, int left, int top, int width, int height) {
    widget->setGeometry(left, top, width, height);
    return widget;
}

QLabel* label(const QString& text, QWidget* parent, int left, int top) {
    auto* l = new QLabel(text, parent);
    l->move(left, top);
    // No layout manages these labels, so each must take its size from its text and the font it has
    // at this moment.
    l->adjustSize();
    return l;
}

QFont pixelFont(const QString& family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

std::string ansiText(const QLineEdit* edit) {
    return platform::utf8ToAnsi(edit->text().toStdString());
}

/// Moves the controls of `group` as one block, right or down as far as needed, so that none
/// lies on the group's title or border. Their positions were laid out for a frame whose title
/// takes less room than a style's may; the block keeps its own arrangement and sizes.
void keepClearOfFrame(QGroupBox* group) {
    const QList<QWidget*> controls = group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (controls.isEmpty()) {
        return;
    }
    QRect block;
    for (const QWidget* control : controls) {
        // Uniting with the initially null rectangle yields the other one, so the first control
        // starts the block.
        block |= control->geometry();
    }
    // The style's own contents area: below the title and inside the border.
    const QRect inside = group->contentsRect();
    // The shift is never negative: a frame with room to spare leaves the block where it is. For a
    // topmost control at 16 and a contents area starting at 20, everything moves down by 4, so a
    // field at 80 lands at 84.
    const QPoint shift(std::max(0, inside.left() - block.left()),
                       std::max(0, inside.top() - block.top()));
    for (QWidget* control : controls) {
        control->move(control->pos() + shift);
    }
}

constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

} // namespace

TRPSetupForm::TRPSetupForm(QWidget* owner)
    : QDialog(owner) {
    setWindowTitle(QStringLiteral("Output Options"));
    setFont(pixelFont(QStringLiteral("Arial"), 11));
    setFixedSize(353, 242);
    setSizeGripEnabled(false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    createControls();

    // The From/To fields lie on the same spot as the Selection field, so only one set may be
    // visible. The start state matches the checked "All" button: Selection is shown but disabled,
    // From/To are hidden.
    FromLabel->hide();
    FromED->hide();
    ToLabel->hide();
    ToED->hide();
    PageControl1->setCurrentWidget(NoPage);
    SelectionLabel->setEnabled(false);
    SelectionED->setEnabled(false);
}

TRPSetupForm::~TRPSetupForm() = default;

void TRPSetupForm::createControls() {
    const QFont buttonFont = pixelFont(QApplication::font().family(), 13);
    bbtnOK = place(new QPushButton(QStringLiteral("   OK   "), this), 271, 52, kButtonWidth,
                   kButtonHeight);
    CancelBB = place(new QPushButton(QStringLiteral("Cancel"), this), 271, 84, kButtonWidth,
                     kButtonHeight);
    SetupBB = place(new QPushButton(QStringLiteral("&Setup"), this), 271, 116, kButtonWidth,
                    kButtonHeight);
    for (QPushButton* button : {bbtnOK, CancelBB, SetupBB}) {
        button->setFont(buttonFont);
        // An auto-default button becomes the default while it has the focus. With that off, Enter
        // in the dialog keeps meaning OK.
        button->setAutoDefault(false);
    }
    bbtnOK->setDefault(true);

    GroupBox1 = place(new QGroupBox(QStringLiteral("Selected Printer"), this), 5, 3, 341, 36);
    PrinterLabel = label(QStringLiteral("(none)"), GroupBox1, 10, 15);
    // FormShow later replaces the text with a printer name, and the size taken from "(none)" would
    // cut it off.
    PrinterLabel->setFixedWidth(250);

    PageControl1 = place(new QStackedWidget(this), 5, 40, 259, 124);
    // The pages are created without a parent; addWidget makes the stack their owner.
    NoPage = new QWidget;
    RangePage = new QWidget;
    DestinationPage = new QWidget;
    PageControl1->addWidget(NoPage);
    PageControl1->addWidget(RangePage);
    PageControl1->addWidget(DestinationPage);
    RangeGB = place(new QGroupBox(QStringLiteral("Print Range"), RangePage), 0, 0, 259, 124);
    // Set before the group's children are made, because the labels size themselves in the font
    // they inherit from it.
    RangeGB->setFont(platform::fontForScale(pixelFont(QStringLiteral("MS Sans Serif"), 11),
                                            devicePixelRatioF()));
    AllRB = place(new QRadioButton(QStringLiteral("All"), RangeGB), 8, 16, 153, 17);
    SelectionRB = place(new QRadioButton(QStringLiteral("Selection"), RangeGB), 8, 36, 153, 17);
    PagesRB = place(new QRadioButton(QStringLiteral("Pages"), RangeGB), 8, 56, 153, 17);
    // Checked before the toggled signals are connected below, so AllRBClick does not run during
    // construction.
    AllRB->setChecked(true);
    SelectionLabel = label(QStringLiteral("Selection"), RangeGB, 8, 84);
    SelectionED = place(new QLineEdit(RangeGB), 56, 80, 105, 21);
    FromLabel = label(QStringLiteral("From"), RangeGB, 8, 84);
    FromED = place(new QLineEdit(RangeGB), 40, 80, 41, 21);
    ToLabel = label(QStringLiteral("to"), RangeGB, 88, 84);
    ToED = place(new QLineEdit(RangeGB), 104, 80, 57, 21);

    GroupBox2 = place(new QGroupBox(QStringLiteral("Options"), this), 5, 170, 184, 65);
    CopiesLabel = label(QStringLiteral("&Copies"), GroupBox2, 17, 19);
    CopiesED = place(new QLineEdit(GroupBox2), 18, 35, 49, 22);
    CopiesLabel->setBuddy(CopiesED);
    CollateCK = new QCheckBox(QStringLiteral("C&ollate"), GroupBox2);
    CollateCK->move(115, 17);
    DuplexCK = new QCheckBox(QStringLiteral("&Duplex"), GroupBox2);
    DuplexCK->move(115, 40);

    // Must come after all controls of the three groups exist, since each group is moved as one
    // block of its present children.
    for (QGroupBox* group : {GroupBox1, RangeGB, GroupBox2}) {
        keepClearOfFrame(group);
    }

    // Object names as the designer gave them, for tests and style sheets.
    const std::pair<QObject*, const char*> names[] = {
        {bbtnOK, "bbtnOK"},
        {CancelBB, "CancelBB"},
        {SetupBB, "SetupBB"},
        {GroupBox1, "GroupBox1"},
        {PrinterLabel, "PrinterLabel"},
        {GroupBox2, "GroupBox2"},
        {CopiesLabel, "CopiesLabel"},
        {CopiesED, "CopiesED"},
        {CollateCK, "CollateCK"},
        {DuplexCK, "DuplexCK"},
        {RangeGB, "RangeGB"},
        {AllRB, "AllRB"},
        {SelectionRB, "SelectionRB"},
        {PagesRB, "PagesRB"},
        {SelectionLabel, "SelectionLabel"},
        {SelectionED, "SelectionED"},
        {FromLabel, "FromLabel"},
        {FromED, "FromED"},
        {ToLabel, "ToLabel"},
        {ToED, "ToED"},
    };
    for (const auto& [object, name] : names) {
        object->setObjectName(QString::fromLatin1(name));
    }

    const QString digits = QStringLiteral("0123456789");
    // One filter object serves all three number fields; the dialog owns it as its parent.
    auto* digitFilter = new TypedCharFilter(digits, this);
    for (QLineEdit* edit : {CopiesED, FromED, ToED}) {
        edit->installEventFilter(digitFilter);
    }
    SelectionED->installEventFilter(new TypedCharFilter(digits + QStringLiteral("-,"), this));

    const auto onChecked = [this](QRadioButton* button, void (TRPSetupForm::*handler)()) {
        // Choosing a button toggles two of them, the one checked and the one unchecked. Acting
        // only on the checked one runs a single handler per change.
        connect(button, &QRadioButton::toggled, this, [this, handler](bool checked) {
            if (checked) {
                platform::runEventHandler([this, handler] { (this->*handler)(); });
            }
        });
    };
    onChecked(AllRB, &TRPSetupForm::AllRBClick);
    onChecked(SelectionRB, &TRPSetupForm::SelectionRBClick);
    onChecked(PagesRB, &TRPSetupForm::PagesRBClick);
    connect(SetupBB, &QPushButton::clicked, this,
            [this] { platform::runEventHandler([this] { SetupBBClick(); }); });
    // Cancel writes none of the fields, but a printer already chosen through Setup stays selected.
    connect(CancelBB, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbtnOK, &QPushButton::clicked, this, [this] {
        // The button's own result is given before its handler runs, so a failing conversion
        // still closes the dialog with OK.
        setResult(QDialog::Accepted);
        platform::runEventHandler([this] { bbtnOKClick(); });
        done(QDialog::Accepted);
    });
}

int TRPSetupForm::ShowModal() {
    FormShow();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centres the fixed 353 by 242 window: on a 1920 by 1080 screen at the origin the centre
        // is (959, 539), so the top left corner goes to (783, 418).
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    return exec();
}

void TRPSetupForm::UpdatePrinterLabel() {
    // NoPrinters is asked first because OpenSelected fails when the printer cannot be opened; that
    // failure passes on to the caller. A printer without a port is shown by its name alone.
    if (Printer && !Printer->NoPrinters()) {
        const TRPDeviceItem printer = Printer->OpenSelected();
        std::string text = printer.DeviceName;
        if (!printer.PortName.empty()) {
            text += " on " + printer.PortName;
        }
        PrinterLabel->setText(QString::fromStdString(text));
    } else {
        PrinterLabel->setText(QStringLiteral("No printers installed!"));
    }
}

void TRPSetupForm::FormShow() {
    UpdatePrinterLabel();

    if (RangeMode && FilePrinter) {
        // The range page replaces the empty one only when there is a component to receive the
        // range. With a PageCount of 12, To becomes "12" and Selection "1-12".
        PageControl1->setCurrentWidget(RangePage);
        FromED->setText(QStringLiteral("1"));
        const QString count = QString::number(FilePrinter->PageCount());
        ToED->setText(count);
        SelectionED->setText(QStringLiteral("1-") + count);
    }

    // Without a report system a default-constructed set decides, here and again in bbtnOKClick, so
    // both follow the same permissions.
    const TSystemSetups allowed = ReportSystem ? ReportSystem->SystemSetups : TSystemSetups();
    const bool hasPrinter = Printer && !Printer->NoPrinters();
    CollateCK->setEnabled(hasPrinter && allowed.Has(ssAllowCollate));
    CopiesED->setEnabled(hasPrinter && allowed.Has(ssAllowCopies));
    CopiesLabel->setEnabled(hasPrinter && allowed.Has(ssAllowCopies));
    DuplexCK->setEnabled(hasPrinter && allowed.Has(ssAllowDuplex));
    SetupBB->setEnabled(hasPrinter && allowed.Has(ssAllowPrinterSetup));
    if (ReportSystem) {
        CopiesED->setText(QString::number(ReportSystem->SystemPrinter.Copies));
    }
}

void TRPSetupForm::setSelectionPair(bool visible, bool enabled) {
    for (QWidget* w : {static_cast<QWidget*>(SelectionLabel), static_cast<QWidget*>(SelectionED)}) {
        w->setVisible(visible);
        w->setEnabled(enabled);
    }
}

void TRPSetupForm::setFromToPairs(bool visible, bool enabled) {
    for (QWidget* w : {static_cast<QWidget*>(FromLabel), static_cast<QWidget*>(FromED),
                       static_cast<QWidget*>(ToLabel), static_cast<QWidget*>(ToED)}) {
        w->setVisible(visible);
        w->setEnabled(enabled);
    }
}

void TRPSetupForm::AllRBClick() {
    // Disabled, each pair keeping whether it is shown.
    setSelectionPair(SelectionED->isVisibleTo(RangeGB), false);
    setFromToPairs(FromED->isVisibleTo(RangeGB), false);
}

void TRPSetupForm::SelectionRBClick() {
    // The other pair is only hidden and keeps its enabled state; hiding it first keeps the
    // overlapping fields from showing together.
    setFromToPairs(false, FromED->isEnabled());
    setSelectionPair(true, true);
}

void TRPSetupForm::PagesRBClick() {
    setSelectionPair(false, SelectionED->isEnabled());
    setFromToPairs(true, true);
}

void TRPSetupForm::SetupBBClick() {
    if (Printer) {
        Printer->PrinterSetup();
    }
    // Refreshed whether or not the setup was confirmed, as the label is read from the selected
    // printer each time.
    UpdatePrinterLabel();
}

void TRPSetupForm::bbtnOKClick() {
    if (!RangeMode || !FilePrinter) {
        return;
    }
    TPrintComponent& printer = *FilePrinter;
    // Starts from 1 to 9999 with an empty selection, which is what "All" means. Without the reset,
    // a PageSelection from an earlier use would still override the page numbers.
    printer.Range = TPrintRange{};
    if (SelectionRB->isChecked()) {
        printer.Range.PageSelection = ansiText(SelectionED);
    } else if (PagesRB->isChecked()) {
        // A failing conversion leaves this method at once. With "3" in From and an empty To, the
        // range stays 3 to 9999 and no copies, collation or duplex are written.
        printer.Range.FirstPage = platform::strToInt(ansiText(FromED));
        printer.Range.LastPage = platform::strToInt(ansiText(ToED));
    }

    const TSystemSetups allowed = ReportSystem ? ReportSystem->SystemSetups : TSystemSetups();
    // Unlike From and To, a copies text that does not convert is no error: the component's count
    // and the remembered one both stay as they were.
    const std::optional<int> copies = platform::tryStrToInt(ansiText(CopiesED));
    TRPBaseDevice* device = Printer ? &Printer->Device() : nullptr;
    if (allowed.Has(ssAllowCopies) && copies) {
        printer.SetCopies(*copies);
    }
    if (device && allowed.Has(ssAllowCollate)) {
        device->SetCollate(CollateCK->isChecked());
    }
    if (device && allowed.Has(ssAllowDuplex)) {
        if (!DuplexCK->isChecked()) {
            device->SetDuplex(dupSimplex);
        } else if (device->GetDuplex() == dupSimplex) {
            device->SetDuplex(dupVertical);
        }
    }

    if (!ReportSystem) {
        return;
    }
    TSystemPrinter& remembered = ReportSystem->SystemPrinter;
    if (allowed.Has(ssAllowCopies) && copies) {
        remembered.Copies = *copies;
    }
    if (allowed.Has(ssAllowCollate)) {
        remembered.Collate = CollateCK->isChecked();
    }
    if (allowed.Has(ssAllowDuplex)) {
        // Judged by the remembered mode, not the device's, so each keeps its own two-sided mode if
        // it had one.
        if (!DuplexCK->isChecked()) {
            remembered.Duplex = dupSimplex;
        } else if (remembered.Duplex == dupSimplex) {
            remembered.Duplex = dupVertical;
        }
    }
}

} // namespace preview
