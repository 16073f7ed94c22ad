/*
 * Sets the error-box title, keeps Qt running when the last window closes, and registers the window
 * fonts.
 */
#include "claimcheck/Application.h"

#include "platform/core/MessageBox.h"
#include "platform/gdi/QtFont.h"

#include <QApplication>

namespace claimcheck {

void PrepareApplication() {
    platform::setApplicationTitle("Adjustrack Check Utility");
    QApplication::setQuitOnLastWindowClosed(false);
    platform::gdi::registerPlatformFonts();
}

} // namespace claimcheck
