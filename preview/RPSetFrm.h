// TRPSetupForm: the "Output Options" dialog. It shows the selected printer, opens the system's
// printer setup, and lets the user choose copies, collation, duplex and the pages to print; on
// OK it writes those choices to the printing component and the printer, and remembers them in
// the report system for the next use.
#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace preview {

class TPrintComponent;
class TReportSystem;
class TRPPrinterAccess;

class TRPSetupForm : public QDialog {
public:
    explicit TRPSetupForm(QWidget* owner = nullptr);
    ~TRPSetupForm() override;

    // Set by the caller before showing the dialog (none owned).
    TReportSystem* ReportSystem = nullptr;
    TPrintComponent* FilePrinter = nullptr;
    TRPPrinterAccess* Printer = nullptr;
    bool RangeMode = false;

    /// Prepares the controls (FormShow) and runs the dialog modally; QDialog::Accepted for OK.
    /// A failure while preparing (the printer cannot be opened) reaches the caller and the
    /// dialog is not shown.
    int ShowModal();
    /// The preparation ShowModal does first: printer label, range fields, options.
    void FormShow();

    /// Refreshes the printer label from the selected printer.
    void UpdatePrinterLabel();

    // --- Controls, named as the window's designer named them --------------------------------

    QPushButton* bbtnOK = nullptr;
    QPushButton* CancelBB = nullptr;
    QPushButton* SetupBB = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* PrinterLabel = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* CopiesLabel = nullptr;
    QLineEdit* CopiesED = nullptr;
    QCheckBox* CollateCK = nullptr;
    QCheckBox* DuplexCK = nullptr;
    /// The tabbed container with hidden tabs: an empty page until the range page is made
    /// active, the range page, and the destination page (never shown here).
    QStackedWidget* PageControl1 = nullptr;
    QWidget* NoPage = nullptr;
    QWidget* RangePage = nullptr;
    QWidget* DestinationPage = nullptr;
    QGroupBox* RangeGB = nullptr;
    QRadioButton* AllRB = nullptr;
    QRadioButton* SelectionRB = nullptr;
    QRadioButton* PagesRB = nullptr;
    QLabel* SelectionLabel = nullptr;
    QLineEdit* SelectionED = nullptr;
    QLabel* FromLabel = nullptr;
    QLineEdit* FromED = nullptr;
    QLabel* ToLabel = nullptr;
    QLineEdit* ToED = nullptr;

    // --- Event handlers -------------------------------------------------------------------------

    void AllRBClick();
    void SelectionRBClick();
    void PagesRBClick();
    void SetupBBClick();
    /// Writes the choices; fails with the conversion error of an empty or bad From/To field,
    /// leaving the later steps undone.
    void bbtnOKClick();

private:
    void createControls();
    void setSelectionPair(bool visible, bool enabled);
    void setFromToPairs(bool visible, bool enabled);
};

} // namespace preview
