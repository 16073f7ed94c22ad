/*
 * Turns a file dropped on the window, or on a watched child, into a call of the open callback. One
 * event filter judges drag enter, move and drop alike, so the pointer's answer and the drop's
 * outcome agree.
 */
#include "previewer/FileDrop.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <utility>

namespace previewer {

std::optional<QString> droppedDocument(const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    if (urls.isEmpty() || !urls.front().isLocalFile()) {
        return std::nullopt;
    }
    const QString path = urls.front().toLocalFile();
    const QString extension = path.right(4).toUpper();
    // The disk is asked as well as the name, so a folder called X.VFP is refused.
    if ((extension != u".VFP" && extension != u".VPZ") || !QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    return path;
}

TFileDrop::TFileDrop(QWidget& window, TOpen open)
    : QObject(&window)
    , open_(std::move(open)) {
    window.setAcceptDrops(true);
    watch(window);
}

void TFileDrop::watch(QWidget& widget) {
    widget.installEventFilter(this);
}

bool TFileDrop::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return QObject::eventFilter(watched, event);
    }
    // Drag enter and drag move events derive from QDropEvent in Qt, so one cast serves the three
    // types.
    auto& drag = static_cast<QDropEvent&>(*event);
    const QMimeData* data = drag.mimeData();
    if (!data || !data->hasUrls()) {
        // Text dragged over an edit field is the field's business.
        return QObject::eventFilter(watched, event);
    }
    const std::optional<QString> document = droppedDocument(*data);
    if (!document) {
        // Returning true although the drag is refused keeps an edit field from taking the file's
        // name as text.
        drag.ignore();
        return true;
    }
    drag.setDropAction(Qt::CopyAction);
    drag.accept();
    if (type == QEvent::Drop) {
        // Opening may show a message box; the drag ends first.
        QMetaObject::invokeMethod(
            this, [this, path = *document] { open_(path); }, Qt::QueuedConnection);
    }
    return true;
}

} // namespace previewer
