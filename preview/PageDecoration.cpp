/*
 * Paints the surroundings of a previewed page in layers, where whatever is drawn later covers what
 * lies beneath. Every rectangle follows from one TDecoration: the ruler bands push the paper right
 * and down, and the shadow depth is taken off its right and bottom. DrawPageDecoration() finishes
 * with the paper, so DrawGrid() has to come after it or its lines would be painted over.
 * PaperRect() is the shared measure of the paper, from which WhitePaper() derives the area that
 * stays plain white.
 */
#include "preview/PageDecoration.h"

#include "devices/PageFrame.h"
#include "platform/gdi/Surface.h"

#include <string>

namespace preview {

using platform::gdi::Brush;
using platform::gdi::clBlack;
using platform::gdi::Color;
using platform::gdi::Pen;
using platform::gdi::Rect;
using platform::gdi::Surface;

namespace {

// The pen draws the outline and the brush fills the rest, so equal colours give a plain block.
// Both stay selected on the surface afterwards.
void box(Surface& s, Color pen, Color fill, const Rect& r) {
    s.setPen(Pen{platform::gdi::psSolid, platform::gdi::pmCopy, 1, pen});
    s.setBrush(Brush{platform::gdi::bsSolid, fill, nullptr});
    s.rectangle(r);
}

/// Length of mark k (from 1) and whether it carries a label.
struct Mark {
    int length;
    bool labelled;
};

// A metric mark stands for a millimetre, any other for an eighth of an inch. So k = 20 is the
// labelled 2 cm mark, while k = 12 in inches is the half-inch mark at 1.5.
Mark markFor(bool metric, int k) {
    if (metric) {
        switch (k % 10) {
        case 0:
            return {18, true};
        case 5:
            return {15, false};
        default:
            return {5, false};
        }
    }
    switch (k % 8) {
    case 0:
        return {18, true};
    case 4:
        return {15, false};
    case 2:
    case 6:
        return {10, false};
    default:
        return {5, false};
    }
}

/// Page sizes come from the snapshot: a ruler whose marks would be closer than this (or are no
/// number at all) is left out rather than drawn mark upon mark.
bool usableStep(double step) {
    // NaN fails both comparisons and infinity the second, which covers a page size of zero. The
    // lower bound also turns away zero and negative steps, with which the mark loops might never
    // end.
    return step >= 0.01 && step < 1e9;
}

// The division is exact because only marks at whole centimetres or inches are labelled: k = 24 in
// inches gives "3". Longer numbers keep their first three characters.
std::string labelFor(bool metric, int k) {
    std::string text = std::to_string(metric ? k / 10 : k / 8);
    if (text.size() > 3) {
        text.resize(3);
    }
    return text;
}

void drawRulerMarks(Surface& s, const TDecoration& d) {
    const int w = d.width;
    const int h = d.height;
    const int sd = d.shadowDepth;
    const int l = LeftBand(d.ruler);
    const int t = TopBand(d.ruler);
    const bool metric = IsMetricRuler(d.ruler);
    const double perUnit = metric ? 25.4 : 8;

    s.setPen(Pen{platform::gdi::psSolid, platform::gdi::pmCopy, 1, clBlack});
    platform::gdi::LogFont logFont;
    logFont.faceName = "Arial";
    // Seven points in pixels: at 96 dpi 7 * 96 / 72 is 9.33, so the height is -9. Negative asks
    // for character height rather than cell height.
    logFont.height = -RoundEven(7.0 * d.labelDpi / 72);
    const platform::gdi::FontPtr font = s.createFont(logFont);
    const platform::gdi::FontPtr previousFont = s.font();
    if (font) {
        s.selectFont(font);
    }
    s.setTextColor(clBlack);
    s.setBkMode(platform::gdi::BkMode::Transparent);
    s.setTextAlign(platform::gdi::TextAlign{});

    // Pixels between marks: a paper 816 pixels wide for 8.5 inches has 96 to the inch, so 12 per
    // eighth or about 3.78 per millimetre.
    const double stepX = (w - sd - l) / d.pageWidth / perUnit;
    if (HasTopRuler(d.ruler) && usableStep(stepX)) {
        const double step = stepX;
        int k = 0;
        // The position is summed unrounded and rounded only for drawing, so rounding errors do not
        // pile up along the ruler.
        for (double x = l + step; RoundEven(x) <= w - sd - 1; x += step) {
            const Mark mark = markFor(metric, ++k);
            const int px = RoundEven(x);
            s.moveTo({px, t});
            s.lineTo({px, t - mark.length + 1});
            if (mark.labelled) {
                const std::string label = labelFor(metric, k);
                s.textOut({px - 1 - s.textExtent(label).cx, 0}, label);
            }
        }
    }
    const double stepY = (h - sd - t) / d.pageHeight / perUnit;
    if (HasLeftRuler(d.ruler) && usableStep(stepY)) {
        const double step = stepY;
        int k = 0;
        for (double y = t + step; RoundEven(y) <= h - sd - 1; y += step) {
            const Mark mark = markFor(metric, ++k);
            const int py = RoundEven(y);
            s.moveTo({l, py});
            s.lineTo({l - mark.length + 1, py});
            if (mark.labelled) {
                const std::string label = labelFor(metric, k);
                s.textOut({2, py - 1 - s.textExtent(label).cy}, label);
            }
        }
    }
    s.selectFont(previousFont);
}

} // namespace

void DrawPageDecoration(Surface& s, const TDecoration& d) {
    const int w = d.width;
    const int h = d.height;
    const int sd = d.shadowDepth;
    const int l = LeftBand(d.ruler);
    const int t = TopBand(d.ruler);
    const Color bg = d.background;

    box(s, bg, bg, {0, h - sd, sd + l, h});
    box(s, clBlack, clBlack, {w - sd, sd + t, w, h});
    box(s, bg, bg, {w - sd, 0, w, sd + t});
    box(s, clBlack, clBlack, {sd + l, h - sd, w, h});
    if (l > 0 && t > 0) {
        box(s, kRulerCornerColor, kRulerCornerColor, {0, 0, l, t});
    }
    // A ruler band casts a shadow too: this paints over part of the background corner drawn above,
    // leaving only its first `sd` rows free.
    if (HasTopRuler(d.ruler)) {
        box(s, clBlack, clBlack, {w - sd, sd, w, t + sd});
    }
    if (HasLeftRuler(d.ruler)) {
        box(s, clBlack, clBlack, {sd, h - sd, l + sd, h});
    }
    // The extra pixel puts the band's right outline on column `l`, the same column as the paper's
    // left frame, so the two share one line.
    if (l > 0) {
        box(s, clBlack, kRulerBandColor, {0, t, l + 1, h - sd});
    }
    if (t > 0) {
        box(s, clBlack, kRulerBandColor, {l, 0, w - sd, t + 1});
    }
    if (d.ruler != rtNone) {
        drawRulerMarks(s, d);
    }
    DrawPaper(s, PaperRect(d));
}

void DrawGrid(Surface& s, const TDecoration& d, const TGrid& grid) {
    const int w = d.width;
    const int h = d.height;
    const int sd = d.shadowDepth;
    const int l = LeftBand(d.ruler);
    const int t = TopBand(d.ruler);
    if (grid.horizontal <= 0 && grid.vertical <= 0) {
        return;
    }

    const Pen previous = s.pen();
    s.setPen(grid.pen);
    if (grid.horizontal > 0) {
        // Inches to zoomed pixels: half an inch at 96 dpi and 50% zoom is 24 pixels. The first
        // line lies one step in from the paper's edge.
        const double step = grid.ydpi * grid.horizontal * grid.zoom / 100;
        for (double y = step + t; RoundEven(y) < h - sd; y += step) {
            s.moveTo({l + 1, RoundEven(y)});
            s.lineTo({w - sd - 1, RoundEven(y)});
        }
    }
    if (grid.vertical > 0) {
        const double step = grid.xdpi * grid.vertical * grid.zoom / 100;
        for (double x = step + l; RoundEven(x) < w - sd; x += step) {
            s.moveTo({RoundEven(x), t + 1});
            s.lineTo({RoundEven(x), h - sd - 1});
        }
    }
    s.setPen(previous);
}

Rect PaperRect(const TDecoration& d) {
    return {LeftBand(d.ruler), TopBand(d.ruler), d.width - d.shadowDepth, d.height - d.shadowDepth};
}

// The test on `grid` must match the one in DrawGrid(): UpscaleDecoration() fills its white
// rectangle without reading the pixels, so a grid line inside it would vanish.
Rect WhitePaper(const TDecoration& d, const TGrid& grid) {
    if (grid.horizontal > 0 || grid.vertical > 0) {
        return {};
    }
    // The paper's one-pixel frame is the outline of its rectangle; the rest is its white fill.
    const Rect paper = PaperRect(d);
    return {paper.left + 1, paper.top + 1, paper.right - 1, paper.bottom - 1};
}

} // namespace preview
