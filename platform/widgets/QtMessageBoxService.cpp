#include "platform/widgets/QtMessageBoxService.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace platform {

namespace {

QMessageBox::Icon iconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons buttonsOf(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
        return QMessageBox::Ok;
    case MessageButtons::Cancel:
        return QMessageBox::Cancel;
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

MessageResult resultOf(int button, MessageButtons buttons) {
    switch (button) {
    case QMessageBox::Ok:
        return MessageResult::Ok;
    case QMessageBox::Yes:
        return MessageResult::Yes;
    case QMessageBox::No:
        return MessageResult::No;
    case QMessageBox::Cancel:
        return MessageResult::Cancel;
    default:
        // Closed by the window manager: the box's way out without a choice.
        return buttons == MessageButtons::YesNo ? MessageResult::No : MessageResult::Cancel;
    }
}

} // namespace

MessageResult QtMessageBoxService::show(const MessageBoxRequest& request) {
    // Over the window the user is working in (a dialog, or the main window), when there is one.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) {
        owner = QApplication::activeWindow();
    }
    QMessageBox box(iconOf(request.kind), QString::fromStdString(request.caption),
                    QString::fromStdString(request.text), buttonsOf(request.buttons), owner);
    // Windows message boxes wrap their text at line breaks only; keep it plain, never rich.
    box.setTextFormat(Qt::PlainText);
    return resultOf(box.exec(), request.buttons);
}

} // namespace platform
