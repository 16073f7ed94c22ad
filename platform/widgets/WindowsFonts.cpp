/*
 * Registers a folder's TrueType files with the application and returns the families they provide;
 * a missing folder gives an empty list.
 */
#include "platform/widgets/WindowsFonts.h"

#include <QDir>
#include <QFontDatabase>

namespace platform {

QStringList registerWindowsFonts(const QString& folder) {
    QStringList families;
    const QDir dir(folder);
    const auto files = dir.entryInfoList({QStringLiteral("*.ttf"), QStringLiteral("*.TTF")},
                                         QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files) {
        const int id = QFontDatabase::addApplicationFont(file.absoluteFilePath());
        // Qt returns -1 for a file it cannot load, which is simply skipped.
        if (id >= 0) {
            families += QFontDatabase::applicationFontFamilies(id);
        }
    }
    // Regular and bold files usually share one family name.
    families.removeDuplicates();
    return families;
}

} // namespace platform
