// The box that characters of a drawn text cover: from where the text was placed, the font's
// cell and the advance of each character as the page drew it, turned by the text's angle.
#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QString>

#include <functional>
#include <span>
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

/// The advance of each character of `text` as a surface places it: the `given` ones when there
/// are any (the font's own for characters beyond them), else the growth of the text's width,
/// measured by `widthOf`, character by character.
std::vector<int> DrawnAdvances(const QString& text, std::span<const int> given,
                               const std::function<int(const QString&)>& widthOf);

/// The box of characters [from, to) of a text drawn in pieces (a justified line word by word,
/// runs between font codes), which draw every character other than a space once and in order:
/// `glyphs` are those characters' boxes. The box along the text's line that holds the range's
/// characters; empty when the range holds none, or when `glyphs` do not match the text.
QPolygonF TextSpanBox(const QString& text, const std::vector<QPolygonF>& glyphs,
                      double angleDegrees, int from, int to);

} // namespace previewer
