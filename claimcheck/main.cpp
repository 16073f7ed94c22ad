// CheckAdjustrack: the tray program that announces pending claims on Adjustrack.
//
// Started with exactly two arguments (a section name and a folder) it keeps its settings in that
// folder ("UserP.ini", else "CUserP.ini"); otherwise in "ATData.ini" beside the program.
#include "claimcheck/Unit1.h"
#include "platform/core/MessageBox.h"
#include "platform/widgets/QtMessageBoxService.h"
#include "platform/widgets/WindowsFonts.h"

#include <QApplication>
#include <QStringList>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const char* title = "Adjustrack Check Utility";
    platform::setApplicationTitle(title);
    QApplication::setApplicationDisplayName(QString::fromLatin1(title));
    // The window is hidden most of the time; closing a message box must not end the program.
    // It ends when the window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    platform::QtMessageBoxService boxes;
    const platform::ScopedMessageBoxService useBoxes(boxes);
    platform::registerWindowsFonts();

    // Qt has taken its own options (-display, -platform, ...) out of the list already.
    std::vector<std::string> arguments;
    const QStringList given = QCoreApplication::arguments();
    for (qsizetype i = 1; i < given.size(); ++i) {
        arguments.push_back(given[i].toStdString());
    }
    // Hidden at start: the tray icon's "Show" brings the window up.
    claimcheck::TMainForm MainForm(std::move(arguments),
                                   QCoreApplication::applicationDirPath().toStdString());
    return QApplication::exec();
}
