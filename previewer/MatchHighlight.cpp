/*
 * Places a translucent widget over a match and paints the match's shape in it; setShape fixes the
 * place and size that paintEvent then relies on.
 */
#include "previewer/MatchHighlight.h"

#include <QColor>
#include <QPainter>

#include <cmath>

namespace previewer {

TMatchHighlight::TMatchHighlight(QWidget* picture)
    : QWidget(picture) {
    setObjectName(QStringLiteral("MatchHighlight"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void TMatchHighlight::setShape(const QPolygonF& shape) {
    shape_ = shape;
    setGeometry(shape.boundingRect().toAlignedRect());
    update();
}

void TMatchHighlight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto same = [](double a, double b) {
        return std::abs(a - b) < 1e-6;
    };
    // A polygon made from a rectangle has five points, the last repeating the first; one level or
    // vertical first edge shows that it is not slanted.
    const bool upright = shape_.size() == 5 &&
                         (same(shape_[0].x(), shape_[1].x()) || same(shape_[0].y(), shape_[1].y()));
    if (shape_.isEmpty() || upright) {
        // An upright box fills the widget exactly, without smoothed edges.
        painter.fillRect(rect(), QColor::fromRgba(kHighlightColor));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kHighlightColor));
    // Painting starts at the widget's own corner, so its position is taken off.
    painter.drawPolygon(shape_.translated(-QPointF(pos())));
}

} // namespace previewer
