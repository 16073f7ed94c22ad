# Sourced by the desktop tests: a private X display for one test run.
#
#   . tests/support/xvfb-session.sh
#   start_xvfb 1024x768x24        # then DISPLAY etc. point at it
#   remember_pid $!                # anything started in the background, stopped at the end
#
# Gives $work, a private folder removed at the end. Skips (exit 77) when Xvfb is missing or does
# not start; stops everything it started, however the test ends.

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "SKIP: Xvfb is not installed"
    exit 77
fi

work=$(mktemp -d)
chmod 700 "$work"
started=""
remember_pid() { started="$1 $started"; }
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

start_xvfb() {
    # Xvfb writes the display number it took to descriptor 3 once it accepts clients.
    Xvfb -displayfd 3 -nolisten tcp -screen 0 "$1" 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    remember_pid "$xvfb_pid"
    tries=0
    while [ ! -s "$work/display" ]; do
        tries=$((tries + 1))
        if [ "$tries" -gt 100 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
            echo "SKIP: Xvfb did not start"
            cat "$work/xvfb.log"
            exit 77
        fi
        sleep 0.1
    done

    DISPLAY=:$(head -n 1 "$work/display")
    XDG_RUNTIME_DIR=$work/runtime
    # No session bus: nothing autolaunches a bus daemon, and a tray icon goes to the X tray.
    DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus
    QT_QPA_PLATFORM=xcb
    # Programs that keep settings keep them here, not in the user's configuration.
    XDG_CONFIG_HOME=$work/config
    export DISPLAY XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM XDG_CONFIG_HOME
    unset WAYLAND_DISPLAY
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}
