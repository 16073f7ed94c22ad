#include "previewer/GlyphBoxes.h"

#include <QRectF>
#include <QTransform>

#include <algorithm>

namespace previewer {

QPolygonF GlyphSpanBox(const TGlyphRun& run, int from, int to) {
    const int count = static_cast<int>(run.advances.size());
    from = std::clamp(from, 0, count);
    to = std::clamp(to, 0, count);
    if (from >= to) {
        return {};
    }
    double start = run.left;
    for (int i = 0; i < from; ++i) {
        start += run.advances[std::size_t(i)];
    }
    double end = start;
    for (int i = from; i < to; ++i) {
        end += run.advances[std::size_t(i)];
    }
    // A right-to-left advance (negative) still covers the pixels between the two edges.
    const QRectF along(QPointF(std::min(start, end), run.top),
                       QPointF(std::max(start, end), run.top + run.height));
    QTransform place;
    place.translate(run.origin.x(), run.origin.y());
    place.rotate(-run.angleDegrees);
    return place.map(QPolygonF(along));
}

} // namespace previewer
