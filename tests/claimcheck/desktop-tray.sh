#!/bin/sh
# Runs the desktop tray test (its program is the only argument) on a private X display with a
# notification area: Xvfb on a display number it picks itself, trayer as the tray host. Skips
# (exit 77) when either is missing; stops everything it started, however it ends.
set -u
test_program=$1

if ! command -v trayer >/dev/null 2>&1; then
    echo "SKIP: trayer is not installed"
    exit 77
fi
. "$(dirname "$0")/../support/xvfb-session.sh"
start_xvfb 800x600x24

trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 24 \
    >"$work/trayer.log" 2>&1 &
remember_pid $!

"$test_program"
status=$?
if [ "$status" -ne 0 ]; then
    echo "--- trayer:"
    cat "$work/trayer.log"
fi
exit "$status"
