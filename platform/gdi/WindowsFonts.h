// The faces the windows are laid out in ("MS Sans Serif", "Tahoma"), where the system has them
// outside the font configuration's own folders.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

/// Where Debian's fonts-wine puts its faces.
inline constexpr const char* kWineFontFolder = "/usr/share/wine/fonts";

/// Registers every TrueType face in `folder` with the application (needs a QGuiApplication),
/// except a bold face whose strokes are no heavier than its family's regular face: bold text
/// in that family is then drawn by emboldening the regular face. A missing folder registers
/// nothing, and the font configuration's fallback applies. Returns the families registered.
QStringList registerWindowsFonts(const QString& folder = QString::fromLatin1(kWineFontFolder));

} // namespace platform
