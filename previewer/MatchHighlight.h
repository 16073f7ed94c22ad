// The translucent mark over a found text on the page picture. It lets the mouse through to
// the page below it.
#pragma once

#include <QWidget>

namespace previewer {

inline constexpr QRgb kHighlightColor = qRgba(255, 170, 0, 110);

class TMatchHighlight final : public QWidget {
public:
    explicit TMatchHighlight(QWidget* picture);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace previewer
