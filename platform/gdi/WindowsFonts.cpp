#include "platform/gdi/WindowsFonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <vector>

namespace platform {

namespace {

// Large enough for the strokes of both weights to be many pixels wide.
constexpr qreal kSamplePixelSize = 64;
// A true bold face lays about half as much ink again as its regular face; one drawn with the
// regular strokes lays about the same.
constexpr double kBoldInkFactor = 1.2;

struct Face {
    QString file;
    QRawFont font;

    bool bold() const { return font.weight() >= QFont::DemiBold; }
};

// The pixels the stems and bowls of a few letters cover in `font`.
qint64 inkOf(const QRawFont& font) {
    QPainterPath sample;
    qreal x = 0;
    for (const quint32 glyph : font.glyphIndexesForString(QStringLiteral("HIlnoe"))) {
        sample.addPath(font.pathForGlyph(glyph).translated(x, font.ascent()));
        x += font.ascent();
    }
    const QRect bounds = sample.boundingRect().toAlignedRect();
    if (bounds.isEmpty()) {
        return 0;
    }
    QImage image(bounds.right() + 1, bounds.bottom() + 1, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillPath(sample, Qt::black);
    painter.end();
    qint64 ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int i = 0; i < image.width(); ++i) {
            ink += row[i] < 128 ? 1 : 0;
        }
    }
    return ink;
}

// Some packaged bold faces (fonts-wine's Tahoma Bold among them) carry strokes no heavier than
// their regular face's. Registered, such a face wins every match for bold text in its family,
// which then reads as regular; left out, Qt emboldens the regular face instead.
bool drawsNoHeavierThanItsRegular(const Face& bold, const std::vector<Face>& faces) {
    for (const Face& regular : faces) {
        if (!regular.bold() && regular.font.familyName() == bold.font.familyName() &&
            regular.font.style() == bold.font.style()) {
            return static_cast<double>(inkOf(bold.font)) <
                   kBoldInkFactor * static_cast<double>(inkOf(regular.font));
        }
    }
    return false;
}

} // namespace

QStringList registerWindowsFonts(const QString& folder) {
    std::vector<Face> faces;
    const QDir dir(folder);
    const auto files = dir.entryInfoList({QStringLiteral("*.ttf"), QStringLiteral("*.TTF")},
                                         QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files) {
        faces.push_back(
            {file.absoluteFilePath(),
             QRawFont(file.absoluteFilePath(), kSamplePixelSize, QFont::PreferNoHinting)});
    }

    QStringList families;
    for (const Face& face : faces) {
        if (face.font.isValid() && face.bold() && drawsNoHeavierThanItsRegular(face, faces)) {
            continue;
        }
        const int id = QFontDatabase::addApplicationFont(face.file);
        if (id >= 0) {
            families += QFontDatabase::applicationFontFamilies(id);
        }
    }
    families.removeDuplicates();
    return families;
}

} // namespace platform
