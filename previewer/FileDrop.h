// Files dropped on the window: a snapshot (.VFP) or package (.VPZ) opens as if chosen with
// Open; anything else is refused (the pointer shows that it cannot be dropped). Of several
// files only the first counts.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QMimeData;
class QWidget;

namespace previewer {

/// The document a drag carries: its first item when that is a local .VFP or .VPZ file (the
/// last four characters, any case).
std::optional<QString> droppedDocument(const QMimeData& data);

class TFileDrop final : public QObject {
public:
    using TOpen = std::function<void(const QString& path)>;

    /// Makes `window` take drops; `open` runs for a dropped document once the drop is over.
    TFileDrop(QWidget& window, TOpen open);

    /// Also judges file drags over `widget` (an edit field, which would take the file's name as
    /// text) as drops on the window.
    void watch(QWidget& widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TOpen open_;
};

} // namespace previewer
