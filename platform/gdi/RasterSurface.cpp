/*
 * Paints drawing operations into a 32-bit QImage, either its own or the caller's, and combines
 * them with the pixels already there. Plain copies go straight through the surface's painter.
 * Other pen modes and raster operations, and flood fills, run in three steps: scratch() clears a
 * work area, the operation writes its result there in device coordinates, and commitScratch() lays
 * it over the surface. The surface image is only read until that last step, so each result is
 * computed from the old pixels. All operations share one scratch image and its origin, so one has
 * to be committed before the next begins.
 */
#include "platform/gdi/RasterSurface.h"

#include "platform/core/Errors.h"
#include "platform/gdi/BitmapLimits.h"
#include "platform/gdi/ThinLines.h"

#include <cmath>
#include <vector>

namespace platform::gdi {

namespace {

// Marks a scratch pixel as written: with full alpha it replaces the surface pixel on commit, while
// a pixel left at 0 changes nothing.
constexpr QRgb kOpaque = 0xFF000000u;

// The accepted formats all hold one QRgb per pixel, which the scan line casts below rely on. Any
// other format is converted in place, so a caller's image changes its format, and this must happen
// before a painter is opened on it.
QImage& prepared(QImage& image, int dpiX, int dpiY) {
    const QImage::Format f = image.format();
    if (!image.isNull() && f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
        f != QImage::Format_ARGB32_Premultiplied) {
        image = image.convertToFormat(QImage::Format_RGB32);
        // Qt gives a null image when it cannot have the memory; painting on it would draw
        // nothing and the caller would report whatever failed next.
        if (image.isNull()) {
            throw EOutOfMemory();
        }
    }
    // Qt wants dots per metre, and an inch is 0.0254 m: 96 dpi gives 3779.53, stored as 3780.
    image.setDotsPerMeterX(int(std::lround(dpiX / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpiY / 0.0254)));
    return image;
}

// A width or height below 1 becomes 1, and the size is checked before any memory is asked for. The
// raw pointer stays valid when the holder is moved, because the QImage itself lives on the heap.
detail::RasterImageHolder makeOwnImage(int width, int height, Color background) {
    detail::RasterImageHolder holder;
    const int w = std::max(width, 1);
    const int h = std::max(height, 1);
    checkBitmapSize(w, h);
    holder.ownImage = std::make_unique<QImage>(w, h, QImage::Format_RGB32);
    if (holder.ownImage->isNull()) {
        throw EOutOfMemory();
    }
    holder.ownImage->fill(argbFromColor(background));
    holder.image = holder.ownImage.get();
    return holder;
}

} // namespace

// The holder must be constructed before QtSurface, whose constructor already needs the finished
// image to paint on.
RasterSurface::RasterSurface(int width, int height, int dpiX, int dpiY, Color background)
    : detail::RasterImageHolder(makeOwnImage(width, height, background))
    , QtSurface(prepared(*RasterImageHolder::image, dpiX, dpiY), dpiX, dpiY) {}

// The image stays the caller's and has to outlive the surface; the empty owner pointer means
// nothing is freed here.
RasterSurface::RasterSurface(QImage& image, int dpiX, int dpiY)
    : detail::RasterImageHolder{nullptr, &image}
    , QtSurface(prepared(image, dpiX, dpiY), dpiX, dpiY) {}

RasterSurface::~RasterSurface() = default;

// Does no range check: callers pass device coordinates already known to lie inside the image.
Color RasterSurface::pixelAt(int x, int y) const {
    return colorFromArgb(reinterpret_cast<const QRgb*>(image().constScanLine(y))[x]);
}

// The point is logical, so it goes through the world transform and is rounded to the nearest
// device pixel. Outside the surface the result is kColorInvalid; the clip has no influence.
Color RasterSurface::getPixel(Point p) const {
    QPoint at(p.x, p.y);
    if (!worldTransform().isIdentity()) {
        at = toQTransform(worldTransform()).map(QPointF(p.x, p.y)).toPoint();
    }
    if (!deviceRect().contains(at)) {
        return kColorInvalid;
    }
    return pixelAt(at.x(), at.y());
}

// The colour is the same for every mode, since paintWithMode does the combining afterwards, pixel
// by pixel.
std::optional<Color> RasterSurface::sourceColor(TPenMode, Color color) const {
    return color;
}

// Returns the work image with the part for `area` cleared to transparent and its top left pixel
// standing for area.topLeft(). Pixels beyond that part may hold remains of earlier operations, so
// only `area` may be committed.
QImage& RasterSurface::scratch(const QRect& area) {
    // The image covers only the area an operation can change, so that an operation on a small
    // part of a large page does not pay for a page-sized image; it is kept for the next one.
    const QSize wanted = area.size().expandedTo(QSize(1, 1));
    if (!scratch_ || scratch_->width() < wanted.width() || scratch_->height() < wanted.height()) {
        // The old image is released first so that both never exist together. Each side only grows:
        // with 200 x 10 at hand and 50 x 40 wanted, the new image is 200 x 40. After a failure the
        // remembered size is dropped, so a later small request is not inflated by it.
        scratch_.reset();
        const QSize size = scratchSize_.expandedTo(wanted);
        scratch_ = std::make_unique<QImage>(size, QImage::Format_ARGB32_Premultiplied);
        if (scratch_->isNull()) {
            scratch_.reset();
            scratchSize_ = {};
            throw EOutOfMemory();
        }
        scratchSize_ = size;
    }
    scratchOrigin_ = area.topLeft();
    for (int y = 0; y < area.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(scratch_->scanLine(y));
        std::fill(row, row + area.width(), 0u);
    }
    return *scratch_;
}

// Takes a device row, and the result is indexed by device x. It points into the scratch image, so
// it must not be kept across a call to scratch().
RasterSurface::ScratchRow RasterSurface::scratchRow(int y) {
    return {reinterpret_cast<QRgb*>(scratch_->scanLine(y - scratchOrigin_.y())),
            scratchOrigin_.x()};
}

void RasterSurface::commitScratch(const QRect& area) {
    const QRect b = area & deviceRect();
    if (b.isEmpty()) {
        return;
    }
    QPainter& p = painter();
    p.save();
    p.resetTransform();
    // Source-over is what makes alpha the mask: opaque pixels replace the surface, transparent
    // ones leave it alone.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(b.topLeft(), *scratch_, b.translated(-scratchOrigin_));
    p.restore();
}

// In pmCopy the shape is painted directly. In other modes it is first painted alone, so a pixel
// that one call covers twice, such as where a line crosses itself, is still combined only once.
void RasterSurface::paintWithMode(TPenMode mode, const QRect& bounds, const PaintFn& paint) {
    const QRect b = reachableBounds(bounds);
    if (b.isEmpty() || mode == pmNop || mode > pmNotXor) {
        return;
    }
    if (mode == pmCopy) {
        paint(painter());
        return;
    }
    // Paint the shape alone, then combine each painted pixel with the surface.
    QImage& s = scratch(b);
    {
        QPainter sp(&s);
        // Without antialiasing a pixel is either painted or not, which the alpha test below
        // depends on.
        sp.setRenderHint(QPainter::Antialiasing, false);
        sp.translate(-b.left(), -b.top());
        sp.setClipRect(b);
        if (clipRegion()) {
            sp.setClipRegion(*clipRegion(), Qt::IntersectClip);
        }
        paint(sp);
    }
    for (int y = b.top(); y <= b.bottom(); ++y) {
        ScratchRow src = scratchRow(y);
        const QRgb* dst = reinterpret_cast<const QRgb*>(image().constScanLine(y));
        for (int x = b.left(); x <= b.right(); ++x) {
            if (qAlpha(src[x]) == 0) {
                continue;
            }
            src[x] = kOpaque | argbFromColor(applyPenMode(mode, colorFromArgb(src[x]),
                                                          colorFromArgb(dst[x])));
        }
    }
    commitScratch(b);
}

void RasterSurface::paintThinLines(QPainter& painter, const std::vector<QPolygon>& lines,
                                   TPenStyle style, const QColor& color,
                                   const std::optional<QColor>& gapColor) {
    // A pixel beyond the surface can never show; the margin keeps the runs at its edges whole.
    // (The painter may be on a scratch image that covers only part of the surface.)
    const QRect visible = deviceRect().adjusted(-1, -1, 1, 1);
    // QRect's right and bottom are inclusive while Rect's are exclusive, hence the + 1: a 100 x 50
    // surface gives -1, -1, 101, 51.
    ThinLineRasterizer rasterizer(
        dashPattern(style),
        Rect{visible.left(), visible.top(), visible.right() + 1, visible.bottom() + 1});
    std::vector<PixelRun> runs;
    for (const QPolygon& line : lines) {
        for (qsizetype i = 1; i < line.size(); ++i) {
            rasterizer.addSegment({line[i - 1].x(), line[i - 1].y()}, {line[i].x(), line[i].y()},
                                  runs);
        }
    }
    for (const PixelRun& run : runs) {
        if (run.on) {
            painter.fillRect(QRect(run.x, run.y, run.width, run.height), color);
        } else if (gapColor) {
            painter.fillRect(QRect(run.x, run.y, run.width, run.height), *gapColor);
        }
    }
}

// SRCCOPY needs no old pixels and goes through the painter. Any other operation is computed for
// each visible pixel from pattern, source and surface.
void RasterSurface::transferImage(const QRect& dest, const QImage& source, Rop3 rop) {
    const bool smooth = stretchMode() == StretchMode::Halftone;
    if (rop == SRCCOPY) {
        QPainter& p = painter();
        p.save();
        p.resetTransform();
        p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        placeImage(dest, source);
        p.restore();
        return;
    }
    const QRect visible = reachableBounds(dest);
    if (visible.isEmpty() || source.isNull()) {
        return;
    }
    // The source as it lands on the part of the destination that can show, resampled as a
    // copy would be; a destination far larger than the surface (a picture may ask for one)
    // costs no more than that part.
    const bool unstretched = source.size() == dest.size();
    QImage landed;
    if (unstretched) {
        landed = source.convertToFormat(QImage::Format_RGB32);
    } else {
        landed = QImage(visible.size(), QImage::Format_RGB32);
        if (landed.isNull()) {
            throw EOutOfMemory();
        }
        QPainter lp(&landed);
        lp.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        lp.translate(-visible.left(), -visible.top());
        stretchImage(lp, dest, source, visible, farBeyondTheSurface(dest));
    }
    // An unstretched source is kept whole, a stretched one holds just the visible part. With dest
    // starting at x = 10 and visible at 20, device pixel 25 is column 15 of the first but column 5
    // of the second.
    const QPoint landedOrigin = unstretched ? dest.topLeft() : visible.topLeft();
    scratch(visible);
    // The brush is looked up per pixel only if the operation uses it.
    const bool pattern = rop3UsesPattern(rop);
    forEachVisiblePart(visible, [&](const QRect& part) {
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const QRgb* from =
                reinterpret_cast<const QRgb*>(landed.constScanLine(y - landedOrigin.y()));
            const QRgb* dst = reinterpret_cast<const QRgb*>(image().constScanLine(y));
            ScratchRow out = scratchRow(y);
            for (int x = part.left(); x <= part.right(); ++x) {
                const Color p = pattern ? patternColorAt(x, y) : 0;
                const Color s = colorFromArgb(from[x - landedOrigin.x()]);
                out[x] = kOpaque | argbFromColor(applyRop3(rop, p, s, colorFromArgb(dst[x])));
            }
        }
    });
    commitScratch(visible);
}

// Works like transferImage without an image: the operation receives 0 as its source colour.
void RasterSurface::transferPattern(const QRect& dest, Rop3 rop) {
    const QRect visible = reachableBounds(dest);
    if (visible.isEmpty()) {
        return;
    }
    scratch(visible);
    forEachVisiblePart(visible, [&](const QRect& part) {
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const QRgb* dst = reinterpret_cast<const QRgb*>(image().constScanLine(y));
            ScratchRow out = scratchRow(y);
            for (int x = part.left(); x <= part.right(); ++x) {
                out[x] = kOpaque | argbFromColor(applyRop3(rop, patternColorAt(x, y), 0,
                                                           colorFromArgb(dst[x])));
            }
        }
    });
    commitScratch(visible);
}

// Fills the region connected to the start point through horizontal and vertical neighbours, within
// the clip. Surface style spreads over pixels of the given colour, the other style over everything
// up to that colour. The brush is applied as a plain copy, whatever the pen mode.
void RasterSurface::floodFill(Point start, Color color, FloodFillStyle style) {
    QPoint at(start.x, start.y);
    if (!worldTransform().isIdentity()) {
        at = toQTransform(worldTransform()).map(QPointF(start.x, start.y)).toPoint();
    }
    const QRect device = deviceRect();
    if (!device.contains(at) || (clipRegion() && !clipRegion()->contains(at))) {
        return;
    }
    const Color key = color & 0xFFFFFF;
    auto fillable = [&](int x, int y) {
        const bool same = pixelAt(x, y) == key;
        return style == FloodFillStyle::Surface ? same : !same;
    };
    if (!fillable(at.x(), at.y())) {
        return;
    }
    auto brush = qtBrush(QtSurface::brush(), pmCopy, false);
    if (!brush) {
        return;
    }

    // Scan-line fill into a mask; the stack holds seeds, so the work is bounded by the area.
    const int w = device.width();
    std::vector<std::uint8_t> mask(std::size_t(w) * std::size_t(device.height()), 0);
    auto allowed = [&](int x, int y) {
        // Testing the mask first keeps filled pixels from being visited again, which is what ends
        // the loop, as the surface itself does not change meanwhile.
        return !mask[std::size_t(y) * w + x] && fillable(x, y) &&
               (!clipRegion() || clipRegion()->contains(QPoint(x, y)));
    };
    QRect filled;
    std::vector<QPoint> seeds{at};
    while (!seeds.empty()) {
        const QPoint seed = seeds.back();
        seeds.pop_back();
        // A seed may have been covered by another run since it was pushed.
        if (!allowed(seed.x(), seed.y())) {
            continue;
        }
        int left = seed.x();
        int right = seed.x();
        while (left > 0 && allowed(left - 1, seed.y())) {
            --left;
        }
        while (right + 1 < w && allowed(right + 1, seed.y())) {
            ++right;
        }
        for (int x = left; x <= right; ++x) {
            mask[std::size_t(seed.y()) * w + x] = 1;
        }
        filled |= QRect(left, seed.y(), right - left + 1, 1);
        for (int dy : {-1, 1}) {
            const int y = seed.y() + dy;
            if (y < 0 || y >= device.height()) {
                continue;
            }
            // One seed per unbroken stretch is enough, because it widens both ways when popped.
            // Below a run from 2 to 9 with 2-4 and 7-8 allowed, seeds go to 2 and 7.
            bool inRun = false;
            for (int x = left; x <= right; ++x) {
                const bool ok = allowed(x, y);
                if (ok && !inRun) {
                    seeds.emplace_back(x, y);
                }
                inRun = ok;
            }
        }
    }

    QImage& s = scratch(filled);
    {
        QPainter sp(&s);
        sp.translate(-filled.left(), -filled.top());
        sp.fillRect(filled, *brush);
    }
    // The brush was painted over the whole bounding box, so pixels the fill did not reach are made
    // transparent again before the commit.
    for (int y = filled.top(); y <= filled.bottom(); ++y) {
        ScratchRow row = scratchRow(y);
        for (int x = filled.left(); x <= filled.right(); ++x) {
            if (!mask[std::size_t(y) * w + x]) {
                row[x] = 0;
            }
        }
    }
    commitScratch(filled);
}

} // namespace platform::gdi
