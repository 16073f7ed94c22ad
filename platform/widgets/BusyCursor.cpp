#include "platform/widgets/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {

TBusyCursor::TBusyCursor() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

TBusyCursor::~TBusyCursor() {
    // The override cursors form a stack, so this brings back whatever was shown before.
    QGuiApplication::restoreOverrideCursor();
}

bool TBusyCursor::shown() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

} // namespace platform
