#!/bin/sh
# Runs the window tests of find, thumbnails, Save as PDF, Copy Page, the page's context menu, the
# keyboard access, the settings (options, recent files, places, fits kept on resize), the
# wheel, Ctrl+wheel and the zoom keys, and a drop, on a private X display instead of offscreen:
# real key events through the window system's focus, a real clipboard, real popup menus.
# Arguments: the test program. Skips (exit 77) when Xvfb is missing; stops everything it started.
set -u
program=$1
. "$(dirname "$0")/../support/xvfb-session.sh"
start_xvfb 1280x1024x24
"$program" --gtest_filter='ViewerFeaturesTest.*:ContinuousPagesTest.*:*/PageLabelTest.*:*/PageCommandTest.*:PageMenuTest.*:KeyboardAccessTest.*:ViewerSettingsTest.*:SavePdfTest.*:MainWindowTest.Wheel*:MainWindowTest.CtrlWheel*:MainWindowTest.ADropped*'
