#include "claimcheck/Application.h"

#include "platform/core/MessageBox.h"
#include "platform/gdi/QtFont.h"

#include <QApplication>

namespace claimcheck {

void PrepareApplication() {
    platform::setApplicationTitle("Adjustrack Check Utility");
    QApplication::setQuitOnLastWindowClosed(false);
    // The face the window is laid out in; page fonts register their own families.
    platform::gdi::registerPlatformFamily("Tahoma");
}

} // namespace claimcheck
