#!/bin/sh
# Starts Snapview on the built-in printout on a private X display, finds its window by its
# title, takes a screenshot and checks that the page area shows a page and not an empty box.
# Arguments: the Snapview program, the path the screenshot is kept at.
# Skips (exit 77) when Xvfb or the screenshot tools are missing; stops everything it started.
set -u
snapview=$1
screenshot=$2

for tool in xwininfo xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
if command -v import >/dev/null 2>&1; then
    grab() { import -window root "$1"; }
elif command -v xwd >/dev/null 2>&1 && command -v convert >/dev/null 2>&1; then
    grab() { xwd -root -silent | convert xwd:- "$1"; }
else
    echo "SKIP: neither import nor xwd with convert is installed"
    exit 77
fi

. "$(dirname "$0")/../support/xvfb-session.sh"
start_xvfb 1024x768x24

"$snapview" >"$work/snapview.log" 2>&1 &
snapview_pid=$!
remember_pid "$snapview_pid"

title="VALMOR File Previewer 3.0"
window=""
tries=0
while [ -z "$window" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$snapview_pid" 2>/dev/null; then
        echo "FAIL: no window titled \"$title\" appeared"
        cat "$work/snapview.log"
        xwininfo -root -tree
        exit 1
    fi
    sleep 0.1
    window=$(xwininfo -root -tree | grep -F "\"$title\"" | awk '{print $1}' | head -n 1)
done

if ! xprop -id "$window" WM_NAME | grep -qF "= \"$title\""; then
    echo "FAIL: the window's name is not \"$title\""
    xprop -id "$window" WM_NAME
    exit 1
fi

# Give the window time to paint its page, then look at the scroll box below the two bars.
sleep 1
grab "$screenshot"
info=$(xwininfo -id "$window")
left=$(echo "$info" | awk '/Absolute upper-left X/ {print $4}')
top=$(echo "$info" | awk '/Absolute upper-left Y/ {print $4}')
width=$(echo "$info" | awk '/Width:/ {print $2}')
height=$(echo "$info" | awk '/Height:/ {print $2}')
if [ "$width" -lt 630 ] || [ "$height" -lt 391 ]; then
    echo "FAIL: the window is ${width}x${height}, smaller than its layout"
    exit 1
fi
# The bars take the top 76 pixels; below them the page sits at the top left of the box. A page
# shows as white paper with its black edge (and, on the built-in printout, black writing).
box="${width}x$((height - 76))+${left}+$((top + 76))"
white=$(convert "$screenshot" -crop "$box" +repage -fill black +opaque white -format "%[fx:mean]" info:)
ink=$(convert "$screenshot" -crop "$box" +repage -fill white +opaque black -negate -format "%[fx:mean]" info:)
echo "scroll box $box: white share $white, black share $ink"
if ! awk -v w="$white" 'BEGIN { exit !(w > 0.5) }'; then
    echo "FAIL: the scroll box shows no paper"
    exit 1
fi
if ! awk -v k="$ink" 'BEGIN { exit !(k > 0.002) }'; then
    echo "FAIL: the paper has neither edge nor writing"
    exit 1
fi
echo "screenshot: $screenshot"
