#!/bin/sh
# Runs a test program (the first argument, further arguments passed on) on a private X display
# of 1280x1024 pixels. Skips (exit 77) when Xvfb is missing; stops everything it started.
set -u
. "$(dirname "$0")/../support/xvfb-session.sh"
start_xvfb 1280x1024x24
"$@"
