// The box that characters of a drawn text cover: from where the text was placed, the font's
// cell and the advance of each character as the page drew it, turned by the text's angle.
#pragma once

#include <QPointF>
#include <QPolygonF>

#include <vector>

namespace previewer {

/// One text as a surface drew it, in device pixels.
struct TGlyphRun {
    /// The text's reference point (its alignment point) and its angle, counter-clockwise.
    QPointF origin;
    double angleDegrees = 0;
    /// Where the first character starts along the line, and the cell's top and height across
    /// it, relative to the origin before the turn.
    double left = 0;
    double top = 0;
    double height = 0;
    /// The advance of each character, in drawing order.
    std::vector<int> advances;
};

/// The turned box of characters [from, to) of the run; empty when the range holds none.
QPolygonF GlyphSpanBox(const TGlyphRun& run, int from, int to);

} // namespace previewer
