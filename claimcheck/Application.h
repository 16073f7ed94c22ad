// What CheckAdjustrack sets for the whole application before it makes its window; the tests
// make the same settings to see the window as the program shows it.
#pragma once

namespace claimcheck {

/// The application title "Adjustrack Check Utility" (the caption of the standard error box),
/// the window faces, and an end only when the window closes (a hidden window and closed
/// message boxes must not end it). Needs the QApplication.
///
/// No application display name is set: the desktop platform would append it to every window
/// caption, and the window's caption is its own.
void PrepareApplication();

} // namespace claimcheck
