/*
 * Paints through a QPainter on devices that record shapes, so colours are worked out against white
 * paper before anything is drawn. Pens and brushes get theirs from sourceColor(), pattern fills
 * from applyRop3(), and white is dropped where it only means untouched paper. Image transfers set
 * the blend state on the painter first and then draw through placeImage().
 */
#include "platform/gdi/VectorSurface.h"

#include "platform/gdi/SharedImages.h"
#include "platform/gdi/ThinLines.h"

#include <QPaintEngine>
#include <QPen>

namespace platform::gdi {

namespace {

// Pictures come from lossless sources (bitmaps, icons, metafiles) and stay lossless.
void keepImagesLossless(QPainter& painter) {
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
}

} // namespace

VectorSurface::VectorSurface(QPaintDevice& device)
    : QtSurface(device, device.logicalDpiX(), device.logicalDpiY()) {
    keepImagesLossless(painter());
}

// The painter must already be active, because its device() is dereferenced for the resolution. The
// lossless hint stays set on the caller's painter.
VectorSurface::VectorSurface(QPainter& painter)
    : QtSurface(painter, painter.device()->logicalDpiX(), painter.device()->logicalDpiY()) {
    keepImagesLossless(painter);
}

void VectorSurface::paintWithMode(TPenMode mode, const QRect&, const PaintFn& paint) {
    if (mode == pmNop || mode > pmNotXor) {
        return;
    }
    paint(painter());
}

std::optional<Color> VectorSurface::sourceColor(TPenMode mode, Color color) const {
    switch (mode) {
    case pmNop:
        return std::nullopt;
    // These results do not depend on the paper, so even white is returned: pmNotCopy with black
    // gives white, which has to cover earlier drawing.
    case pmBlack:
    case pmWhite:
    case pmCopy:
    case pmNotCopy:
        return applyPenMode(mode, color, clWhite);
    default:
        break;
    }
    const Color onWhite = applyPenMode(mode, color, clWhite);
    if (onWhite == clWhite) {
        return std::nullopt;
    }
    return onWhite;
}

void VectorSurface::paintThinLines(QPainter& p, const std::vector<QPolygon>& lines, TPenStyle style,
                                   const QColor& color, const std::optional<QColor>& gapColor) {
    const std::span<const int> pattern = dashPattern(style);
    auto draw = [&](const QPen& pen) {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        for (const QPolygon& line : lines) {
            // Half a pixel puts the stroke on pixel centres: a row at y = 4 runs along 4.5 and
            // covers 4 to 5.
            p.drawPolyline(QPolygonF(line).translated(0.5, 0.5));
        }
    };
    QPen pen(color, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (!pattern.empty()) {
        // The solid gap colour goes down first, so it shows only between the dashes drawn over it.
        if (gapColor) {
            QPen under = pen;
            under.setColor(*gapColor);
            draw(under);
        }
        // Qt counts dash lengths in pen widths, so the width of 1.0 lets pixel lengths pass
        // unchanged.
        pen.setDashPattern(QList<qreal>(pattern.begin(), pattern.end()));
    }
    draw(pen);
    p.setPen(Qt::NoPen);
}

void VectorSurface::placeImage(const QRect& dest, const QImage& image) {
    // An image the document draws again reaches the device as the same object (SharedImages.h).
    stretchImage(painter(), dest, sharedImage(image), reachableBounds(dest), true);
}

void VectorSurface::transferImage(const QRect& dest, const QImage& image, Rop3 rop) {
    QPainter& p = painter();
    p.save();
    p.resetTransform();
    p.setRenderHint(QPainter::SmoothPixmapTransform, stretchMode() == StretchMode::Halftone);
    QImage drawn = image;
    const bool blends = p.paintEngine() && p.paintEngine()->hasFeature(QPaintEngine::BlendModes);
    if (rop == NOTSRCCOPY) {
        // QImage detaches on write, so the caller's image keeps its pixels.
        drawn.invertPixels();
    } else if (blends && rop == SRCAND) {
        p.setCompositionMode(QPainter::CompositionMode_Multiply);
    } else if (blends && rop == SRCPAINT) {
        p.setCompositionMode(QPainter::CompositionMode_Lighten);
    } else if (blends && rop == SRCINVERT) {
        p.setCompositionMode(QPainter::CompositionMode_Difference);
    }
    placeImage(dest, drawn);
    p.restore();
}

void VectorSurface::transferPattern(const QRect& dest, Rop3 rop) {
    if (rop == PATCOPY) {
        if (auto filler = qtBrush(brush(), pmCopy, true)) {
            painter().fillRect(dest, *filler);
        }
        return;
    }
    // One colour, taken at the top left corner, stands for the whole brush. White is skipped only
    // for codes that read the destination; WHITENESS still paints it.
    const Color result = applyRop3(rop, patternColorAt(dest.left(), dest.top()), 0, clWhite);
    if (rop3UsesDest(rop) && result == clWhite) {
        return;
    }
    painter().fillRect(dest, toQColor(result));
}

} // namespace platform::gdi
