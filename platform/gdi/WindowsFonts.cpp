#include "platform/gdi/WindowsFonts.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QPainterPath>
#include <QPolygonF>
#include <QRawFont>

#include <cmath>
#include <vector>

namespace platform {

namespace {

// The outlines are compared as areas, which any size gives in proportion.
constexpr qreal kSamplePixelSize = 64;
// A true bold face lays about half as much ink again as its regular face; one drawn with the
// regular strokes lays about the same.
constexpr double kBoldInkFactor = 1.2;

/// What a face's OS/2 table says of it: enough to pair a bold face with its regular one
/// without loading either.
struct FaceClass {
    bool bold = false;
    bool italic = false;
};

/// The class of the TrueType face in `file`; a face without a readable OS/2 table counts as
/// regular, and is registered as it is.
FaceClass classOf(QFile& file) {
    const auto u16 = [](const QByteArray& b, qsizetype at) {
        return at + 2 <= b.size() ? quint16((uchar(b[at]) << 8) | uchar(b[at + 1])) : quint16(0);
    };
    const auto u32 = [&](const QByteArray& b, qsizetype at) {
        return (quint32(u16(b, at)) << 16) | u16(b, at + 2);
    };
    constexpr qsizetype kTableRecordSize = 16;
    const QByteArray header = file.read(12);
    const int tables = u16(header, 4);
    const QByteArray records = file.read(tables * kTableRecordSize);
    for (int i = 0; i < tables; ++i) {
        const qsizetype record = i * kTableRecordSize;
        if (records.mid(record, 4) != "OS/2") {
            continue;
        }
        constexpr qsizetype kWeightClass = 4;
        constexpr qsizetype kSelection = 62;
        if (!file.seek(u32(records, record + 8))) {
            return {};
        }
        const QByteArray os2 = file.read(kSelection + 2);
        if (os2.size() < kSelection + 2) {
            return {};
        }
        return {u16(os2, kWeightClass) >= QFont::DemiBold, (u16(os2, kSelection) & 1) != 0};
    }
    return {};
}

struct Face {
    QString file;
    FaceClass kind;
    int id = -1; // in the application's font database
    QStringList families;
};

// The area the stems and bowls of a few letters cover in `font`. A TrueType glyph's outer
// contours run one way and its counters the other, so the signed areas of its contours add up
// to its ink.
double inkOf(const QRawFont& font) {
    double ink = 0;
    for (const quint32 glyph : font.glyphIndexesForString(QStringLiteral("HIlnoe"))) {
        for (const QPolygonF& contour : font.pathForGlyph(glyph).toSubpathPolygons()) {
            double twiceArea = 0;
            for (qsizetype i = 0; i < contour.size(); ++i) {
                const QPointF& p = contour[i];
                const QPointF& q = contour[(i + 1) % contour.size()];
                twiceArea += p.x() * q.y() - q.x() * p.y();
            }
            ink += twiceArea / 2;
        }
    }
    return std::abs(ink);
}

// Some packaged bold faces (fonts-wine's Tahoma Bold among them) carry strokes no heavier than
// their regular face's. Registered, such a face wins every match for bold text in its family,
// which then reads as regular; left out, Qt emboldens the regular face instead.
bool drawsNoHeavierThanItsRegular(const Face& bold, const std::vector<Face>& faces) {
    const QRawFont boldFont(bold.file, kSamplePixelSize, QFont::PreferNoHinting);
    if (!boldFont.isValid()) {
        return false;
    }
    for (const Face& regular : faces) {
        if (regular.id >= 0 && !regular.kind.bold && regular.kind.italic == bold.kind.italic &&
            regular.families.contains(boldFont.familyName())) {
            const QRawFont regularFont(regular.file, kSamplePixelSize, QFont::PreferNoHinting);
            return regularFont.isValid() && inkOf(boldFont) < kBoldInkFactor * inkOf(regularFont);
        }
    }
    return false;
}

void addToDatabase(Face& face) {
    face.id = QFontDatabase::addApplicationFont(face.file);
    if (face.id >= 0) {
        face.families = QFontDatabase::applicationFontFamilies(face.id);
    }
}

} // namespace

// Faces are told apart by their OS/2 tables, read here, so that only a bold face is ever loaded
// before it is registered: loading every face to ask it took about 4 ms of every start. The
// regular faces go first, for the bold ones to be compared with.
QStringList registerWindowsFonts(const QString& folder) {
    std::vector<Face> faces;
    const QDir dir(folder);
    const auto files = dir.entryInfoList({QStringLiteral("*.ttf"), QStringLiteral("*.TTF")},
                                         QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& info : files) {
        Face face;
        face.file = info.absoluteFilePath();
        QFile file(face.file);
        if (file.open(QIODevice::ReadOnly)) {
            face.kind = classOf(file);
        }
        faces.push_back(face);
    }
    for (Face& face : faces) {
        if (!face.kind.bold) {
            addToDatabase(face);
        }
    }
    for (Face& face : faces) {
        if (face.kind.bold && !drawsNoHeavierThanItsRegular(face, faces)) {
            addToDatabase(face);
        }
    }

    QStringList families;
    for (const Face& face : faces) {
        families += face.families;
    }
    families.removeDuplicates();
    return families;
}

} // namespace platform
