#!/bin/sh
# Runs the desktop tray test (its program is the only argument) on a private X display with a
# notification area: Xvfb on a display number it picks itself, trayer as the tray host. Skips
# (exit 77) when either is missing; stops everything it started, however it ends.
set -u
test_program=$1

for tool in Xvfb trayer; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

work=$(mktemp -d)
chmod 700 "$work"
started=""
cleanup() {
    for pid in $started; do
        kill "$pid" 2>/dev/null
    done
    for pid in $started; do
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb writes the display number it took to descriptor 3 once it accepts clients.
Xvfb -displayfd 3 -nolisten tcp -screen 0 800x600x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
started="$!"
tries=0
while [ ! -s "$work/display" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$started" 2>/dev/null; then
        echo "SKIP: Xvfb did not start"
        cat "$work/xvfb.log"
        exit 77
    fi
    sleep 0.1
done

DISPLAY=:$(head -n 1 "$work/display")
XDG_RUNTIME_DIR=$work/runtime
# No session bus: the icon goes to the X tray (XEMBED), and nothing autolaunches a bus daemon.
DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus
QT_QPA_PLATFORM=xcb
export DISPLAY XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM
unset WAYLAND_DISPLAY
mkdir -m 700 "$XDG_RUNTIME_DIR"

trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 24 \
    >"$work/trayer.log" 2>&1 &
started="$! $started"

"$test_program"
status=$?
if [ "$status" -ne 0 ]; then
    echo "--- trayer:"
    cat "$work/trayer.log"
fi
exit "$status"
