#include "preview/DecorationUpscale.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace preview {

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

/// The whole factor by which `to` is `from`, or 0 when it is none (or less than 2).
int wholeFactor(int from, int to) {
    return from > 0 && to % from == 0 && to / from >= 2 ? to / from : 0;
}

/// Source row `source` of `decoration`, each pixel k times over, into row `out` of the scaled
/// image; the columns of `whiteFrom`..`whiteTo` (source pixels) are only filled white.
void scaleRow(const QRgb* source, int width, int k, int whiteFrom, int whiteTo, QRgb* out) {
    const auto grow = [&](int from, int to) {
        for (int x = from; x < to; ++x) {
            std::fill_n(out + std::ptrdiff_t(x) * k, k, source[x]);
        }
    };
    grow(0, whiteFrom);
    std::fill(out + std::ptrdiff_t(whiteFrom) * k, out + std::ptrdiff_t(whiteTo) * k, kWhite);
    grow(whiteTo, width);
}

} // namespace

QImage UpscaleDecoration(const QImage& decoration, QSize size, const platform::gdi::Rect& white) {
    // Nearest-neighbour scaling by a whole factor k makes each pixel a k × k block, which the
    // bands around the paper are built of here. Any other factor rounds where each pixel falls
    // its own way, and Qt's scaling alone says which.
    const int kx = wholeFactor(decoration.width(), size.width());
    const int ky = wholeFactor(decoration.height(), size.height());
    if (kx == 0 || kx != ky || decoration.format() != QImage::Format_RGB32) {
        return decoration.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    const int k = kx;
    QImage scaled(size, QImage::Format_RGB32);
    if (scaled.isNull()) {
        return scaled;
    }

    const int width = decoration.width();
    const platform::gdi::Rect inside{
        std::clamp(white.left, 0, width), std::clamp(white.top, 0, decoration.height()),
        std::clamp(white.right, 0, width), std::clamp(white.bottom, 0, decoration.height())};
    const bool hasInside = !inside.isEmpty();
    const std::size_t rowBytes = std::size_t(size.width()) * sizeof(QRgb);
    for (int y = 0; y < decoration.height(); ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(decoration.constScanLine(y));
        auto* first = reinterpret_cast<QRgb*>(scaled.scanLine(y * k));
        const bool crossesInside = hasInside && y >= inside.top && y < inside.bottom;
        scaleRow(source, width, k, crossesInside ? inside.left : 0,
                 crossesInside ? inside.right : 0, first);
        for (int copy = 1; copy < k; ++copy) {
            std::memcpy(scaled.scanLine(y * k + copy), first, rowBytes);
        }
    }
    return scaled;
}

} // namespace preview
