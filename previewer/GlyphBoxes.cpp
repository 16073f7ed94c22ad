/*
 * Works out which area of the page a range of characters covers. DrawnAdvances gives one advance
 * per character, GlyphSpanBox sums advances into a box and turns it, and TextSpanBox joins boxes
 * that already exist. The functions keep no state, and ranges are half-open.
 */
#include "previewer/GlyphBoxes.h"

#include <QRectF>
#include <QTransform>

#include <algorithm>

namespace previewer {

QPolygonF GlyphSpanBox(const TGlyphRun& run, int from, int to) {
    const int count = static_cast<int>(run.advances.size());
    from = std::clamp(from, 0, count);
    to = std::clamp(to, 0, count);
    // With advances 5, 7, 6 and left 0, the range [1, 3) starts at 5 and ends at 18. Clamping lets
    // a range run past the run's end.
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

std::vector<int> DrawnAdvances(const QString& text, std::span<const int> given,
                               const std::function<int(const QString&)>& widthOf) {
    std::vector<int> advances;
    advances.reserve(std::size_t(text.size()));
    int before = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!given.empty()) {
            advances.push_back(std::size_t(i) < given.size() ? given[std::size_t(i)]
                                                             : widthOf(QString(text.at(i))));
            continue;
        }
        // Whole text widths, not single characters': the surface draws the text in one piece.
        const int through = widthOf(text.left(i + 1));
        // Widths 8 for "A" and 14 for "AV" give 8 and 6, so kerning goes to the later character.
        advances.push_back(through - before);
        before = through;
    }
    return advances;
}

QPolygonF TextSpanBox(const QString& text, const std::vector<QPolygonF>& glyphs,
                      double angleDegrees, int from, int to) {
    const auto drawnBefore = [&text](int end) {
        int count = 0;
        for (int i = 0; i < end; ++i) {
            count += text.at(i) != QLatin1Char(' ') ? 1 : 0;
        }
        return count;
    };
    // Spaces have no box in `glyphs`: "a b" needs two, and its range [2, 3) becomes box 1.
    if (from < 0 || to > text.size() || drawnBefore(int(text.size())) != int(glyphs.size())) {
        return {};
    }
    const int first = drawnBefore(from);
    const int last = drawnBefore(to);
    if (first >= last) {
        return {};
    }
    // Joined along the text's line: the upright box of them all before the turn, turned.
    QTransform turn;
    turn.rotate(-angleDegrees);
    const QTransform upright = turn.inverted();
    QRectF along;
    for (int i = first; i < last; ++i) {
        // Undoing the turn first keeps the joined box tight around a slanted line.
        along |= upright.map(glyphs[std::size_t(i)]).boundingRect();
    }
    return turn.map(QPolygonF(along));
}

} // namespace previewer
