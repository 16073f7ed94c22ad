// Writes the tray icon's pictures as PNG files into the folder given as the only argument:
// globe-00.png ... globe-30.png and eyes-0.png ... eyes-7.png. Run by the build.
#include "tools/trayicons/TrayPictures.h"

#include <QDir>
#include <QString>

#include <cstdio>

namespace {

bool save(const QImage& image, const QDir& folder, const QString& name) {
    const QString path = folder.filePath(name);
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "trayicons: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: trayicons <output folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(".")) {
        std::fprintf(stderr, "trayicons: cannot create %s\n", argv[1]);
        return 1;
    }
    bool ok = true;
    for (int i = 0; i < trayicons::kGlobeFrames; ++i) {
        ok &= save(trayicons::paintGlobe(i), folder,
                   QString("globe-%1.png").arg(i, 2, 10, QChar('0')));
    }
    for (int i = 0; i < trayicons::kEyesFrames; ++i) {
        ok &= save(trayicons::paintEyes(i), folder, QString("eyes-%1.png").arg(i));
    }
    return ok ? 0 : 1;
}
