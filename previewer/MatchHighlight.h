// The translucent mark over a found text on the page picture. It lets the mouse through to
// the page below it.
#pragma once

#include <QPolygonF>
#include <QWidget>

namespace previewer {

inline constexpr QRgb kHighlightColor = qRgba(255, 170, 0, 110);

class TMatchHighlight final : public QWidget {
public:
    explicit TMatchHighlight(QWidget* picture);

    /// Covers `shape` (in the picture's pixels): the widget takes its upright box and paints
    /// the shape inside it, so that a turned text is marked along its line only.
    void setShape(const QPolygonF& shape);
    /// The shape in the picture's pixels.
    const QPolygonF& shape() const { return shape_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPolygonF shape_;
};

} // namespace previewer
