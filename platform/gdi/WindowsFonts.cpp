#include "platform/gdi/WindowsFonts.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>

#include <cmath>
#include <freetype/freetype.h>
#include <freetype/ftoutln.h>
#include <vector>

namespace platform {

namespace {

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

/// Twice the signed area a glyph's contours enclose, summed as FreeType walks them. Curves are
/// integrated exactly: a TrueType glyph's outer contours run one way and its counters the other,
/// so the sum over the contours is its ink.
struct OutlineArea {
    FT_Vector from{};
    double twice = 0;
};

double cross(const FT_Vector& p, const FT_Vector& q) {
    return double(p.x) * double(q.y) - double(q.x) * double(p.y);
}

int moveTo(const FT_Vector* to, void* user) {
    static_cast<OutlineArea*>(user)->from = *to;
    return 0;
}

int lineTo(const FT_Vector* to, void* user) {
    auto* area = static_cast<OutlineArea*>(user);
    area->twice += cross(area->from, *to);
    area->from = *to;
    return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* area = static_cast<OutlineArea*>(user);
    const FT_Vector& p0 = area->from;
    area->twice += (2 * cross(p0, *control) + 2 * cross(*control, *to) + cross(p0, *to)) / 3;
    area->from = *to;
    return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* area = static_cast<OutlineArea*>(user);
    const FT_Vector& p0 = area->from;
    area->twice += (6 * cross(p0, *c1) + 3 * cross(p0, *c2) + cross(p0, *to) + 3 * cross(*c1, *c2) +
                    3 * cross(*c1, *to) + 6 * cross(*c2, *to)) /
                   10;
    area->from = *to;
    return 0;
}

/// A face read by FreeType alone: the outlines of a few letters are all the comparison needs,
/// where the toolkit would read the whole file and make a font engine of it.
class OutlineFace {
public:
    OutlineFace(FT_Library library, const QString& file) {
        if (FT_New_Face(library, QFile::encodeName(file).constData(), 0, &face_) != 0) {
            face_ = nullptr;
        }
    }
    ~OutlineFace() {
        if (face_ != nullptr) {
            FT_Done_Face(face_);
        }
    }
    OutlineFace(const OutlineFace&) = delete;
    OutlineFace& operator=(const OutlineFace&) = delete;

    bool isValid() const { return face_ != nullptr && face_->units_per_EM > 0; }
    QString familyName() const { return QString::fromUtf8(face_->family_name); }

    /// The area the stems and bowls of a few letters cover, in ems squared, so that faces of
    /// different design grids compare.
    double ink() const {
        const FT_Outline_Funcs walk{moveTo, lineTo, conicTo, cubicTo, 0, 0};
        OutlineArea area;
        for (const char letter : {'H', 'I', 'l', 'n', 'o', 'e'}) {
            const FT_UInt glyph = FT_Get_Char_Index(face_, FT_ULong(letter));
            if (glyph == 0 ||
                FT_Load_Glyph(face_, glyph,
                              FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
                face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
                continue;
            }
            FT_Outline_Decompose(&face_->glyph->outline, &walk, &area);
        }
        const double em = face_->units_per_EM;
        return std::abs(area.twice / 2) / (em * em);
    }

private:
    FT_Face face_ = nullptr;
};

// Some packaged bold faces (fonts-wine's Tahoma Bold among them) carry strokes no heavier than
// their regular face's. Registered, such a face wins every match for bold text in its family,
// which then reads as regular; left out, Qt emboldens the regular face instead.
bool drawsNoHeavierThanItsRegular(FT_Library library, const Face& bold,
                                  const std::vector<Face>& faces) {
    const OutlineFace boldFace(library, bold.file);
    if (!boldFace.isValid()) {
        return false;
    }
    for (const Face& regular : faces) {
        if (regular.id >= 0 && !regular.kind.bold && regular.kind.italic == bold.kind.italic &&
            regular.families.contains(boldFace.familyName())) {
            const OutlineFace regularFace(library, regular.file);
            return regularFace.isValid() && boldFace.ink() < kBoldInkFactor * regularFace.ink();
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
    FT_Library library = nullptr;
    const bool outlines = FT_Init_FreeType(&library) == 0;
    for (Face& face : faces) {
        if (face.kind.bold && !(outlines && drawsNoHeavierThanItsRegular(library, face, faces))) {
            addToDatabase(face);
        }
    }
    if (outlines) {
        FT_Done_FreeType(library);
    }

    QStringList families;
    for (const Face& face : faces) {
        families += face.families;
    }
    families.removeDuplicates();
    return families;
}

} // namespace platform
