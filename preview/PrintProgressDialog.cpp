/*
 * Shows a window-modal progress dialog for longer print jobs and remembers whether the user
 * cancelled. JobBegun resets that state and decides whether a dialog exists; without one,
 * PageBegins and JobEnded do nothing. Pressing Cancel only sets a flag, which the print loop polls
 * after handling pending messages.
 */
#include "preview/PrintProgressDialog.h"

#include "platform/core/MessageBox.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QWidget>

namespace preview {

namespace {

QString pageText(int k, int pages) {
    return QStringLiteral("Printing page %1 of %2").arg(k).arg(pages);
}

} // namespace

TPrintProgressDialog::TPrintProgressDialog(QWidget* owner)
    : owner_(owner) {}

TPrintProgressDialog::~TPrintProgressDialog() {
    delete dialog_;
}

void TPrintProgressDialog::JobBegun(int pages) {
    // Takes down any window left from an earlier job before its pointer is overwritten.
    JobEnded();
    pages_ = pages;
    cancelled_ = false;
    if (pages <= kPagesWithoutProgress) {
        return;
    }
    auto* dialog = new QProgressDialog(owner_);
    dialog_ = dialog;
    dialog->setObjectName(QStringLiteral("PrintProgress"));
    dialog->setWindowTitle(QString::fromStdString(platform::applicationTitle()));
    dialog->setLabelText(pageText(1, pages));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("CancelPrinting"));
    dialog->setCancelButton(cancel);
    dialog->setRange(0, pages);
    // Shown at once: the number of pages, not a guess of the time, decides.
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    // The window that prints keeps repainting, but takes no input while the job runs.
    dialog->setWindowModality(Qt::WindowModal);
    // With the dialog as context, the connection ends when the dialog is deleted.
    QObject::connect(dialog, &QProgressDialog::canceled, dialog, [this] { cancelled_ = true; });
    dialog->setValue(0);
    dialog->show();
}

void TPrintProgressDialog::PageBegins(int k) {
    if (!dialog_) {
        return;
    }
    dialog_->setLabelText(pageText(k, pages_));
    // Counts finished pages: when page 5 of 5 begins, the bar stands at 4. On a modal dialog
    // setValue also processes events, so a cancel can arrive here.
    dialog_->setValue(k - 1);
}

bool TPrintProgressDialog::Cancelled() const {
    return cancelled_;
}

void TPrintProgressDialog::JobEnded() {
    if (dialog_) {
        dialog_->hide();
        // The QPointer becomes null by itself, so a repeated call or the destructor finds nothing
        // to delete.
        delete dialog_;
    }
}

} // namespace preview
