// CheckAdjustrack: the tray program that announces pending claims on Adjustrack.
//
// Started with exactly two arguments (a section name and a folder) it keeps its settings in that
// folder ("UserP.ini", else "CUserP.ini"); otherwise in "ATData.ini" beside the program.
#include "claimcheck/Application.h"
#include "claimcheck/TerminationSignals.h"
#include "claimcheck/Unit1.h"
#include "platform/core/MessageBox.h"
#include "platform/gdi/FontConfiguration.h"
#include "platform/widgets/EventHandler.h"
#include "platform/widgets/QtMessageBoxService.h"

#include <QApplication>
#include <QStringList>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    platform::gdi::loadFontConfiguration();
    QApplication app(argc, argv);
    claimcheck::PrepareApplication();
    platform::QtMessageBoxService boxes;
    const platform::ScopedMessageBoxService useBoxes(boxes);
    // Caught before the window exists, answered once the event loop runs.
    claimcheck::TerminationSignals endSignals;

    // Qt has taken its own options (-display, -platform, ...) out of the list already.
    std::vector<std::string> arguments;
    const QStringList given = QCoreApplication::arguments();
    for (qsizetype i = 1; i < given.size(); ++i) {
        arguments.push_back(given[i].toStdString());
    }
    // Hidden at start: the tray icon's "Show" brings the window up.
    claimcheck::TMainForm MainForm(std::move(arguments),
                                   QCoreApplication::applicationDirPath().toStdString());
    // Ended from outside as at the end of the session: the window closes without asking, and
    // its destruction saves the settings.
    endSignals.setOnSignal(
        [&MainForm] { platform::runEventHandler([&MainForm] { MainForm.WMEndSession(); }); });
    return QApplication::exec();
}
