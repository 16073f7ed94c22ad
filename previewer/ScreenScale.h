// Keeps the window right for the screen it is on: the information bar's face one that can be
// drawn at the screen's scale, and the page drawn again in the screen's pixels when the window
// moves to a screen of another scale.
#pragma once

#include <QFont>
#include <QObject>

class QWidget;

namespace preview {
class TFilePreview;
}

namespace previewer {

class TScreenScale final : public QObject {
public:
    /// `layoutFont` is the window's font as its layout gives it.
    TScreenScale(QWidget& window, preview::TFilePreview& preview, const QFont& layoutFont);

    /// The font for the screen the window is on now; the page again when it was drawn for
    /// another scale.
    void update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    preview::TFilePreview& preview_;
    QFont layoutFont_;
    bool watching_ = false;
};

} // namespace previewer
