// The faces the windows are laid out in ("MS Sans Serif", "Tahoma"), where the system has them
// outside the font configuration's own folders.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;

namespace platform {

/// Where Debian's fonts-wine puts its faces.
inline constexpr const char* kWineFontFolder = "/usr/share/wine/fonts";

/// The TrueType faces of a folder, made known to the application's font database a family at a
/// time: registering a face costs the toolkit a whole font load, and most pages ask for none of
/// these families. The folder is read once, on the first question, for the names its faces give
/// their families; no face is loaded to learn them.
///
/// A bold face whose strokes are no heavier than its family's regular face is left out: bold
/// text in that family is then drawn by emboldening the regular face. A missing folder holds no
/// family, and the font configuration's fallback applies.
///
/// Needs a QGuiApplication; safe to call from any thread.
class WindowsFaces {
public:
    explicit WindowsFaces(QString folder = QString::fromLatin1(kWineFontFolder));
    ~WindowsFaces();
    WindowsFaces(const WindowsFaces&) = delete;
    WindowsFaces& operator=(const WindowsFaces&) = delete;

    /// Registers the faces of `family` (its name compared without regard to case, as the font
    /// matching compares it) unless that was done already. Returns whether the folder holds the
    /// family; when it does, a font asked for afterwards finds its faces.
    bool registerFamily(const QString& family);

    /// Registers every face of the folder not registered yet. Returns the families the folder's
    /// faces registered, these and earlier ones.
    QStringList registerAll();

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// What the folder's index reads of a TrueType face, from its table directory, OS/2 and name
/// tables alone: enough to find it by family and to pair a bold face with its regular one.
struct FaceHeader {
    bool bold = false;
    bool italic = false;
    QStringList names; // the family names of its name table, case-folded
};

/// The header of the face on `face` (open for reading, seekable). Whatever the bytes, it reads
/// no more than the tables they state, each bounded; what cannot be read leaves its fields as
/// they start: a face without a readable OS/2 table counts as regular, one without a readable
/// name table is found by no family and is registered only with all the folder's faces.
FaceHeader readFaceHeader(QIODevice& face);

/// Registers every TrueType face in `folder` at once (see WindowsFaces). Returns the families
/// registered.
QStringList registerWindowsFonts(const QString& folder = QString::fromLatin1(kWineFontFolder));

} // namespace platform
