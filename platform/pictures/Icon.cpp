#include "platform/pictures/Icon.h"

#include "platform/gdi/Surface.h"
#include "platform/pictures/Dib.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace platform {

void TIcon::load(std::span<const std::uint8_t> bytes) {
    // An icon file starts with reserved 0 and type 1; Qt's reader would also take cursors.
    if (bytes.size() < 6 || bytes[0] != 0 || bytes[1] != 0 || bytes[2] != 1 || bytes[3] != 0) {
        throw EInvalidGraphic("Icon image is not valid");
    }
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<qsizetype>(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QImage best;
    // The largest picture wins; the first of equal size, as the file lists its best first.
    const int count = std::min(reader.imageCount(), 256);
    for (int i = 0; i < std::max(count, 1); ++i) {
        if (i > 0 && !reader.jumpToImage(i)) {
            break;
        }
        const QImage image = reader.read();
        if (!image.isNull() && (best.isNull() || qint64(image.width()) * image.height() >
                                                     qint64(best.width()) * best.height())) {
            best = image;
        }
    }
    if (best.isNull()) {
        throw EInvalidGraphic("Icon image is not valid");
    }
    image_ = toImage32(best.convertToFormat(QImage::Format_ARGB32));
}

void TIcon::stretchDraw(gdi::Surface& surface, const gdi::Rect& dest) const {
    if (!empty()) {
        surface.alphaBlend(dest, image_, {0, 0, image_.width, image_.height});
    }
}

} // namespace platform
