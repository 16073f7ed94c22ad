#include "platform/gdi/WindowsFonts.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <freetype/freetype.h>
#include <freetype/ftoutln.h>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// A true bold face lays about half as much ink again as its regular face; one drawn with the
// regular strokes lays about the same.
constexpr double kBoldInkFactor = 1.2;

quint16 u16(const QByteArray& b, qsizetype at) {
    return at >= 0 && at + 2 <= b.size() ? quint16((uchar(b[at]) << 8) | uchar(b[at + 1]))
                                         : quint16(0);
}

quint32 u32(const QByteArray& b, qsizetype at) {
    return (quint32(u16(b, at)) << 16) | u16(b, at + 2);
}

/// The bytes of the table at `offset`, at most `length` of them; empty when the file ends first.
QByteArray readTable(QIODevice& file, quint32 offset, qint64 length) {
    if (!file.seek(offset)) {
        return {};
    }
    return file.read(length);
}

void readClass(const QByteArray& os2, FaceHeader& header) {
    constexpr qsizetype kWeightClass = 4;
    constexpr qsizetype kSelection = 62;
    if (os2.size() < kSelection + 2) {
        return;
    }
    header.bold = u16(os2, kWeightClass) >= QFont::DemiBold;
    header.italic = (u16(os2, kSelection) & 1) != 0;
}

/// The family names (name ids 1, 16 and 21: the legacy, typographic and style-linking families)
/// in every language and encoding the table gives them: the font matching registers a face
/// under each of them.
void readFamilyNames(const QByteArray& table, FaceHeader& header) {
    constexpr qsizetype kRecordSize = 12;
    const int count = u16(table, 2);
    const qsizetype storage = u16(table, 4);
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 6 + i * kRecordSize;
        if (record + kRecordSize > table.size()) {
            return;
        }
        const int platformId = u16(table, record);
        const int nameId = u16(table, record + 6);
        const qsizetype length = u16(table, record + 8);
        const qsizetype at = storage + u16(table, record + 10);
        if ((nameId != 1 && nameId != 16 && nameId != 21) || at + length > table.size()) {
            continue;
        }
        QString name;
        if (platformId == 1) { // Macintosh: one byte a character, Latin in the faces we meet
            name = QString::fromLatin1(table.constData() + at, length);
        } else { // Unicode and Windows: UTF-16, big-endian
            for (qsizetype c = 0; c + 1 < length; c += 2) {
                name += QChar(u16(table, at + c));
            }
        }
        name = name.toCaseFolded();
        if (!name.isEmpty() && !header.names.contains(name)) {
            header.names += name;
        }
    }
}

} // namespace

FaceHeader readFaceHeader(QIODevice& file) {
    constexpr qsizetype kTableRecordSize = 16;
    constexpr qint64 kMaxNameTable = 64 * 1024;
    const QByteArray directory = file.read(12);
    const int tables = u16(directory, 4);
    const QByteArray records = file.read(tables * kTableRecordSize);
    FaceHeader header;
    for (qsizetype record = 0; record + kTableRecordSize <= records.size();
         record += kTableRecordSize) {
        const QByteArray tag = records.mid(record, 4);
        const quint32 offset = u32(records, record + 8);
        if (tag == "OS/2") {
            readClass(readTable(file, offset, 64), header);
        } else if (tag == "name") {
            const qint64 length = std::min<qint64>(u32(records, record + 12), kMaxNameTable);
            readFamilyNames(readTable(file, offset, length), header);
        }
    }
    return header;
}

namespace {

struct Face {
    QString file;
    FaceHeader header;
    bool considered = false; // registered, or left out, once
    int id = -1;             // in the application's font database
    QStringList families;    // as the database names them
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
        if (regular.id >= 0 && !regular.header.bold &&
            regular.header.italic == bold.header.italic &&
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

/// Registers those of `faces` picked by `wanted` that were not considered yet. The regular faces
/// go first, for the bold ones to be compared with; only a bold face is ever loaded before it is
/// registered (loading every face to ask it took about 4 ms of a start).
template <typename Wanted>
void registerFaces(std::vector<Face>& faces, Wanted wanted) {
    bool anyBold = false;
    for (Face& face : faces) {
        if (!face.considered && wanted(face)) {
            if (face.header.bold) {
                anyBold = true;
                continue;
            }
            face.considered = true;
            addToDatabase(face);
        }
    }
    if (!anyBold) {
        return;
    }
    FT_Library library = nullptr;
    const bool outlines = FT_Init_FreeType(&library) == 0;
    for (Face& face : faces) {
        if (!face.considered && face.header.bold && wanted(face)) {
            face.considered = true;
            if (!(outlines && drawsNoHeavierThanItsRegular(library, face, faces))) {
                addToDatabase(face);
            }
        }
    }
    if (outlines) {
        FT_Done_FreeType(library);
    }
}

} // namespace

struct WindowsFaces::State {
    QString folder;
    std::mutex mutex;
    bool indexed = false;
    std::vector<Face> faces;
    QHash<QString, bool> answers; // case-folded family: whether the folder holds it

    void index() {
        indexed = true;
        const QDir dir(folder);
        const auto files = dir.entryInfoList({QStringLiteral("*.ttf"), QStringLiteral("*.TTF")},
                                             QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo& info : files) {
            Face face;
            face.file = info.absoluteFilePath();
            QFile file(face.file);
            if (file.open(QIODevice::ReadOnly)) {
                face.header = readFaceHeader(file);
            }
            faces.push_back(std::move(face));
        }
    }
};

WindowsFaces::WindowsFaces(QString folder)
    : state_(std::make_unique<State>()) {
    state_->folder = std::move(folder);
}

WindowsFaces::~WindowsFaces() = default;

bool WindowsFaces::registerFamily(const QString& family) {
    const QString name = family.toCaseFolded();
    const std::lock_guard lock(state_->mutex);
    if (const auto known = state_->answers.constFind(name); known != state_->answers.cend()) {
        return *known;
    }
    if (!state_->indexed) {
        state_->index();
    }
    bool held = false;
    for (const Face& face : state_->faces) {
        held = held || face.header.names.contains(name);
    }
    if (held) {
        registerFaces(state_->faces,
                      [&name](const Face& face) { return face.header.names.contains(name); });
    }
    state_->answers.insert(name, held);
    return held;
}

QStringList WindowsFaces::registerAll() {
    const std::lock_guard lock(state_->mutex);
    if (!state_->indexed) {
        state_->index();
    }
    registerFaces(state_->faces, [](const Face&) { return true; });
    QStringList families;
    for (const Face& face : state_->faces) {
        families += face.families;
    }
    families.removeDuplicates();
    return families;
}

QStringList registerWindowsFonts(const QString& folder) {
    return WindowsFaces(folder).registerAll();
}

} // namespace platform
