// Snapview, the ValMor File Previewer: shows a report snapshot a page at a time and prints it.
//
//   Snapview                  shows the built-in sample printout
//   Snapview FILE             shows a snapshot (.VFP) or expands and shows a package (.VPZ)
//   Snapview FILE -P          prints every page of FILE once on the default printer and ends
#include "platform/core/MessageBox.h"
#include "platform/gdi/FontConfiguration.h"
#include "platform/gdi/QtFont.h"
#include "platform/widgets/QtMessageBoxService.h"
#include "previewer/Mtprev.h"
#include "previewer/ToolPictures.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kUsage =
    "Usage: Snapview [FILE [-P]]\n"
    "Shows a report snapshot (.VFP) or snapshot package (.VPZ) a page at a time.\n"
    "Without FILE it shows the built-in sample printout.\n"
    "\n"
    "  -P         print every page of FILE once on the default printer, then close\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

} // namespace

int main(int argc, char** argv) {
    // Answered before the window system is reached, so that they work without a display.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Snapview (ValMor File Previewer) %s\n", previewer::kVersionText);
        return 0;
    }

    platform::gdi::loadFontConfiguration();
    QApplication app(argc, argv);
    platform::setApplicationTitle("ValMor File Previewer");
    QApplication::setApplicationName(QStringLiteral("Snapview"));
    QApplication::setWindowIcon(previewer::toolPicture(previewer::ToolPicture::WholePage));

    platform::QtMessageBoxService boxes;
    const platform::ScopedMessageBoxService useBoxes(boxes);
    // The face the windows are laid out in; the pages' fonts register their own families.
    platform::gdi::registerPlatformFamily("MS Sans Serif");

    // Qt has taken its own options (-display, -platform, ...) out of the list already.
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    previewer::TForm_MTPrev MTPrev(arguments);
    MTPrev.show();
    return QApplication::exec();
}
