#include "claimcheck/Application.h"

#include "platform/core/MessageBox.h"
#include "platform/widgets/WindowsFonts.h"

#include <QApplication>

namespace claimcheck {

void PrepareApplication() {
    platform::setApplicationTitle("Adjustrack Check Utility");
    QApplication::setQuitOnLastWindowClosed(false);
    platform::registerWindowsFonts();
}

} // namespace claimcheck
