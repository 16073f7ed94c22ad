#!/usr/bin/env bash
# How long the README's first command takes on a fresh clone: `scripts/run` from `git clone`
# to Snapview's first window, on a private X display, with an empty compiler cache and the
# build held to a few processors. Each revision is cloned, run and timed in turn, RUNS times,
# alternating, so that the machine's load falls on all of them alike.
#
#   bench/first-window.sh [REVISION...]      (default HEAD; CPUS=0-3, RUNS=3)
#
# For example `bench/first-window.sh main HEAD` compares a branch with main.
set -euo pipefail
cd "$(dirname "$0")/.."
repository=$PWD
cpus=${CPUS:-0-3}
runs=${RUNS:-3}
revisions=("$@")
if [ ${#revisions[@]} -eq 0 ]; then
    revisions=(HEAD)
fi
for tool in Xvfb xdotool taskset git; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d)
xvfb=
trap '[ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
while [ ! -s "$work/display" ]; do
    kill -0 "$xvfb" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.1
done
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY QT_QPA_PLATFORM=xcb CCACHE_DISABLE=1
unset WAYLAND_DISPLAY

# Seconds from the start of scripts/run in a fresh clone of REVISION to a mapped Snapview window.
first_window() {
    local revision=$1 clone=$work/clone start
    rm -rf "$clone"
    git clone -q "$repository" "$clone"
    git -C "$clone" checkout -q "$(git -C "$repository" rev-parse "$revision")"
    start=$(date +%s.%N)
    (cd "$clone" && exec taskset -c "$cpus" scripts/run) >"$work/run.log" 2>&1 &
    local run=$!
    until xdotool search --onlyvisible --class Snapview >/dev/null 2>&1; do
        if ! kill -0 "$run" 2>/dev/null; then
            echo "bench: scripts/run of $revision ended without a window" >&2
            tail -n 20 "$work/run.log" >&2
            return 1
        fi
        sleep 0.2
    done
    echo "$(date +%s.%N) - $start" | bc
    kill "$run" 2>/dev/null
    wait "$run" 2>/dev/null || true
}

echo "scripts/run to the first window, fresh clone, no compiler cache, processors $cpus"
for ((round = 1; round <= runs; round++)); do
    for revision in "${revisions[@]}"; do
        seconds=$(first_window "$revision") || exit 1
        printf '%-12s run %d: %6.1f s\n' "$revision" "$round" "$seconds"
    done
done
