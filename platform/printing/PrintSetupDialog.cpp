/*
 * Loads the given settings onto a QPrinter, runs Qt's print dialog on it and, if the user accepts,
 * reads the printer back into a queue name and DeviceSettings. An event filter on the dialog does
 * its one-time work at the first Show event. The test hook is process-wide and stays in force
 * until another is set.
 */
#include "platform/printing/PrintSetupDialog.h"

#include "platform/printing/QtPrinterSettings.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>

namespace platform {

namespace {

PrintSetupDialogHook& dialogHook() {
    static PrintSetupDialogHook hook;
    return hook;
}

// Names the confirm button and places the dialog when it first shows (its size is known only
// then), and hands it to the test hook.
class PlaceOnShow final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || placed_) {
            return false;
        }
        placed_ = true;
        // The cast holds because the filter is installed on the dialog alone.
        auto* dialog = static_cast<QWidget*>(watched);
        // The dialog only chooses the printer and its settings; printing comes later.
        for (QDialogButtonBox* buttons : dialog->findChildren<QDialogButtonBox*>()) {
            if (QPushButton* confirm = buttons->button(QDialogButtonBox::Ok)) {
                confirm->setText(QStringLiteral("OK"));
            }
        }
        if (const QScreen* screen = dialog->screen()) {
            const QRect area = screen->geometry();
            // With a screen 1080 pixels high and a dialog of 480, 600 are free and the top edge
            // lands 200 below the screen's top.
            dialog->move(area.x() + (area.width() - dialog->width()) / 2,
                         area.y() + (area.height() - dialog->height()) / 3);
        }
        if (dialogHook()) {
            dialogHook()(dialog);
        }
        // False lets the Show event go on to the dialog itself.
        return false;
    }

private:
    bool placed_ = false;
};

} // namespace

void setPrintSetupDialogHook(PrintSetupDialogHook hook) {
    dialogHook() = std::move(hook);
}

std::optional<PrintSetupChoice> showPrintSetupDialog(const PrinterDriver& driver,
                                                     const DeviceSettings& settings) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QString::fromStdString(driver.name));
    applyDeviceSettings(printer, driver, settings, false);
    QPrintDialog dialog(&printer);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    PlaceOnShow placer;
    dialog.installEventFilter(&placer);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    PrintSetupChoice choice;
    choice.printer = printer.printerName().toStdString();
    // The user may have switched queues in the dialog, and then paper and bin codes must be read
    // against the new queue's driver. If that queue cannot be opened, the original driver serves
    // instead.
    const std::optional<PrinterDriver> chosen =
        choice.printer == driver.name ? std::optional(driver) : openPrintQueue(choice.printer);
    // A bin code means something only on the queue it came from, so the old settings are not
    // passed along for another queue.
    choice.settings =
        readDeviceSettings(printer, chosen ? *chosen : driver,
                           choice.printer == driver.name ? settings : DeviceSettings{});
    return choice;
}

} // namespace platform
