#include "platform/gdi/RasterSurface.h"

#include "platform/gdi/ThinLines.h"

#include <cmath>
#include <vector>

namespace platform::gdi {

namespace {

constexpr QRgb kOpaque = 0xFF000000u;

QImage& prepared(QImage& image, int dpiX, int dpiY) {
    const QImage::Format f = image.format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
        f != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_RGB32);
    image.setDotsPerMeterX(int(std::lround(dpiX / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpiY / 0.0254)));
    return image;
}

detail::RasterImageHolder makeOwnImage(int width, int height, Color background) {
    detail::RasterImageHolder holder;
    holder.ownImage =
        std::make_unique<QImage>(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    holder.ownImage->fill(argbFromColor(background));
    holder.image = holder.ownImage.get();
    return holder;
}

} // namespace

RasterSurface::RasterSurface(int width, int height, int dpiX, int dpiY, Color background)
    : detail::RasterImageHolder(makeOwnImage(width, height, background))
    , QtSurface(prepared(*RasterImageHolder::image, dpiX, dpiY), dpiX, dpiY) {}

RasterSurface::RasterSurface(QImage& image, int dpiX, int dpiY)
    : detail::RasterImageHolder{nullptr, &image}
    , QtSurface(prepared(image, dpiX, dpiY), dpiX, dpiY) {}

RasterSurface::~RasterSurface() = default;

Color RasterSurface::pixelAt(int x, int y) const {
    return colorFromArgb(reinterpret_cast<const QRgb*>(image().constScanLine(y))[x]);
}

Color RasterSurface::getPixel(Point p) const {
    QPoint at(p.x, p.y);
    if (!worldTransform().isIdentity())
        at = toQTransform(worldTransform()).map(QPointF(p.x, p.y)).toPoint();
    if (!deviceRect().contains(at))
        return ColorInvalid;
    return pixelAt(at.x(), at.y());
}

std::optional<Color> RasterSurface::sourceColor(TPenMode, Color color) const {
    return color;
}

QImage& RasterSurface::scratch(const QRect& bounds) {
    if (!scratch_ || scratch_->size() != image().size())
        scratch_ = std::make_unique<QImage>(image().size(), QImage::Format_ARGB32_Premultiplied);
    const QRect b = bounds & scratch_->rect();
    for (int y = b.top(); y <= b.bottom(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(scratch_->scanLine(y));
        std::fill(row + b.left(), row + b.left() + b.width(), 0u);
    }
    return *scratch_;
}

void RasterSurface::commitScratch(const QRect& bounds) {
    const QRect b = bounds & deviceRect();
    if (b.isEmpty())
        return;
    QPainter& p = painter();
    p.save();
    p.resetTransform();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(b.topLeft(), *scratch_, b);
    p.restore();
}

void RasterSurface::paintWithMode(TPenMode mode, const QRect& bounds, const PaintFn& paint) {
    const QRect b = bounds & deviceRect();
    if (b.isEmpty() || mode == pmNop || mode > pmNotXor)
        return;
    if (mode == pmCopy) {
        paint(painter());
        return;
    }
    // Paint the shape alone, then combine each painted pixel with the surface.
    QImage& s = scratch(b);
    {
        QPainter sp(&s);
        sp.setRenderHint(QPainter::Antialiasing, false);
        if (clipRegion())
            sp.setClipRegion(*clipRegion());
        paint(sp);
    }
    for (int y = b.top(); y <= b.bottom(); ++y) {
        QRgb* src = reinterpret_cast<QRgb*>(s.scanLine(y));
        const QRgb* dst = reinterpret_cast<const QRgb*>(image().constScanLine(y));
        for (int x = b.left(); x <= b.right(); ++x) {
            if (qAlpha(src[x]) == 0)
                continue;
            src[x] = kOpaque | argbFromColor(applyPenMode(mode, colorFromArgb(src[x]),
                                                          colorFromArgb(dst[x])));
        }
    }
    commitScratch(b);
}

void RasterSurface::paintThinLines(QPainter& painter, const std::vector<QPolygon>& lines,
                                   TPenStyle style, const QColor& color,
                                   const std::optional<QColor>& gapColor) {
    // A pixel beyond the device can never show; the margin keeps the runs at its edges whole.
    const QRect device(0, 0, painter.device()->width(), painter.device()->height());
    const QRect visible = device.adjusted(-1, -1, 1, 1);
    ThinLineRasterizer rasterizer(
        dashPattern(style),
        Rect{visible.left(), visible.top(), visible.right() + 1, visible.bottom() + 1});
    std::vector<PixelRun> runs;
    for (const QPolygon& line : lines) {
        for (qsizetype i = 1; i < line.size(); ++i)
            rasterizer.addSegment({line[i - 1].x(), line[i - 1].y()}, {line[i].x(), line[i].y()},
                                  runs);
    }
    for (const PixelRun& run : runs) {
        if (run.on)
            painter.fillRect(QRect(run.x, run.y, run.width, run.height), color);
        else if (gapColor)
            painter.fillRect(QRect(run.x, run.y, run.width, run.height), *gapColor);
    }
}

void RasterSurface::transferImage(const QRect& dest, const QImage& source, Rop3 rop) {
    const bool smooth = stretchMode() == StretchMode::Halftone;
    if (rop == SRCCOPY) {
        QPainter& p = painter();
        p.save();
        p.resetTransform();
        p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        p.drawImage(dest, source);
        p.restore();
        return;
    }
    const QRect visible = dest & deviceRect();
    if (visible.isEmpty() || source.isNull())
        return;
    // A destination far larger than the surface (a picture may ask for one) is sampled pixel by
    // pixel where it can be seen, instead of scaling the whole image up first.
    const bool sampled = source.size() != dest.size() &&
                         qint64(dest.width()) * dest.height() >
                             4 * qint64(deviceRect().width()) * deviceRect().height();
    const QImage scaled =
        (source.size() == dest.size() || sampled
             ? source
             : source.scaled(dest.size(), Qt::IgnoreAspectRatio,
                             smooth ? Qt::SmoothTransformation : Qt::FastTransformation))
            .convertToFormat(QImage::Format_RGB32);
    QImage& s = scratch(dest);
    const bool pattern = rop3UsesPattern(rop);
    forEachVisiblePart(dest, [&](const QRect& part) {
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const int sourceY = sampled
                                    ? int(qint64(y - dest.top()) * scaled.height() / dest.height())
                                    : y - dest.top();
            const QRgb* from = reinterpret_cast<const QRgb*>(scaled.constScanLine(sourceY));
            const QRgb* dst = reinterpret_cast<const QRgb*>(image().constScanLine(y));
            QRgb* out = reinterpret_cast<QRgb*>(s.scanLine(y));
            for (int x = part.left(); x <= part.right(); ++x) {
                const int sourceX =
                    sampled ? int(qint64(x - dest.left()) * scaled.width() / dest.width())
                            : x - dest.left();
                const Color p = pattern ? patternColorAt(x, y) : 0;
                out[x] = kOpaque | argbFromColor(applyRop3(rop, p, colorFromArgb(from[sourceX]),
                                                           colorFromArgb(dst[x])));
            }
        }
    });
    commitScratch(dest);
}

void RasterSurface::transferPattern(const QRect& dest, Rop3 rop) {
    QImage& s = scratch(dest);
    forEachVisiblePart(dest, [&](const QRect& part) {
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const QRgb* dst = reinterpret_cast<const QRgb*>(image().constScanLine(y));
            QRgb* out = reinterpret_cast<QRgb*>(s.scanLine(y));
            for (int x = part.left(); x <= part.right(); ++x)
                out[x] = kOpaque | argbFromColor(applyRop3(rop, patternColorAt(x, y), 0,
                                                           colorFromArgb(dst[x])));
        }
    });
    commitScratch(dest);
}

void RasterSurface::floodFill(Point start, Color color, FloodFillStyle style) {
    QPoint at(start.x, start.y);
    if (!worldTransform().isIdentity())
        at = toQTransform(worldTransform()).map(QPointF(start.x, start.y)).toPoint();
    const QRect device = deviceRect();
    if (!device.contains(at) || (clipRegion() && !clipRegion()->contains(at)))
        return;
    const Color key = color & 0xFFFFFF;
    auto fillable = [&](int x, int y) {
        const bool same = pixelAt(x, y) == key;
        return style == FloodFillStyle::Surface ? same : !same;
    };
    if (!fillable(at.x(), at.y()))
        return;
    auto brush = qtBrush(QtSurface::brush(), pmCopy, false);
    if (!brush)
        return;

    // Scan-line fill into a mask; the stack holds seeds, so the work is bounded by the area.
    const int w = device.width();
    std::vector<std::uint8_t> mask(std::size_t(w) * std::size_t(device.height()), 0);
    auto allowed = [&](int x, int y) {
        return !mask[std::size_t(y) * w + x] && fillable(x, y) &&
               (!clipRegion() || clipRegion()->contains(QPoint(x, y)));
    };
    QRect filled;
    std::vector<QPoint> seeds{at};
    while (!seeds.empty()) {
        const QPoint seed = seeds.back();
        seeds.pop_back();
        if (!allowed(seed.x(), seed.y()))
            continue;
        int left = seed.x();
        int right = seed.x();
        while (left > 0 && allowed(left - 1, seed.y()))
            --left;
        while (right + 1 < w && allowed(right + 1, seed.y()))
            ++right;
        for (int x = left; x <= right; ++x)
            mask[std::size_t(seed.y()) * w + x] = 1;
        filled |= QRect(left, seed.y(), right - left + 1, 1);
        for (int dy : {-1, 1}) {
            const int y = seed.y() + dy;
            if (y < 0 || y >= device.height())
                continue;
            bool inRun = false;
            for (int x = left; x <= right; ++x) {
                const bool ok = allowed(x, y);
                if (ok && !inRun)
                    seeds.emplace_back(x, y);
                inRun = ok;
            }
        }
    }

    QImage& s = scratch(filled);
    {
        QPainter sp(&s);
        sp.fillRect(filled, *brush);
    }
    for (int y = filled.top(); y <= filled.bottom(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(s.scanLine(y));
        for (int x = filled.left(); x <= filled.right(); ++x)
            if (!mask[std::size_t(y) * w + x])
                row[x] = 0;
    }
    commitScratch(filled);
}

} // namespace platform::gdi
