/*
 * Fills its whole area with one translucent colour; no background is painted first, so the page
 * picture underneath shows through.
 */
#include "previewer/MatchHighlight.h"

#include <QColor>
#include <QPainter>

namespace previewer {

TMatchHighlight::TMatchHighlight(QWidget* picture)
    : QWidget(picture) {
    setObjectName(QStringLiteral("MatchHighlight"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void TMatchHighlight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(kHighlightColor));
}

} // namespace previewer
