#include "preview/PrintProgressDialog.h"

#include "platform/core/MessageBox.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QWidget>

namespace preview {

namespace {

QString pageText(int k, int pages) {
    return QStringLiteral("Printing page %1 of %2").arg(k).arg(pages);
}

/// The title font a little larger and bold: window managers commonly draw titles so, in a
/// font of their own that a program cannot ask for.
QFont likelyTitleFont() {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    if (font.pixelSize() > 0) {
        font.setPixelSize(font.pixelSize() * 6 / 5);
    } else {
        font.setPointSizeF(font.pointSizeF() * 1.2);
    }
    return font;
}

/// The width at which `window`'s title bar shows the whole of its caption: the caption in the
/// likely title font beside a bar with every button the style knows, since the window manager
/// places buttons of its choosing there.
int widthForWholeCaption(const QWidget& window) {
    QStyleOptionTitleBar bar;
    bar.initFrom(&window);
    bar.text = window.windowTitle();
    bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint |
                        Qt::WindowShadeButtonHint | Qt::WindowCloseButtonHint;
    bar.subControls = QStyle::SC_All;
    // Any width wide enough for every button: what the label does not get is the buttons'.
    constexpr int kWideBar = 2000;
    const QStyle* style = window.style();
    bar.rect = QRect(0, 0, kWideBar, style->pixelMetric(QStyle::PM_TitleBarHeight, &bar, &window));
    const QRect label =
        style->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, &window);
    return QFontMetrics(likelyTitleFont()).horizontalAdvance(bar.text) + kWideBar - label.width();
}

} // namespace

TPrintProgressDialog::TPrintProgressDialog(QWidget* owner)
    : owner_(owner) {}

TPrintProgressDialog::~TPrintProgressDialog() {
    delete dialog_;
}

void TPrintProgressDialog::JobBegun(int pages) {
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
    // Sized by its page text alone, the window leaves its title bar too little room, and the
    // window manager cuts the caption in the middle.
    dialog->setMinimumWidth(widthForWholeCaption(*dialog));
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
