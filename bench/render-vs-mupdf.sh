#!/usr/bin/env bash
# Times `snaptool render` of the dense benchmark page against MuPDF's `mutool draw` rendering
# the same page after `snaptool pdf`, at 96 and 300 dpi, as whole programs.
#
#   bench/render-vs-mupdf.sh [BUILD_DIR]      (default build/release; needs mupdf-tools, hyperfine)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
for tool in mutool hyperfine; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

"$build/bench/make_dense_page" "$work/dense.VFP"
"$build/tools/snaptool/snaptool" pdf "$work/dense.VFP" -o "$work/dense.pdf"
for dpi in 96 300; do
    hyperfine --warmup 2 --runs 10 \
        -n "snaptool render ${dpi} dpi" \
        "$build/tools/snaptool/snaptool render $work/dense.VFP --dpi $dpi -o $work/ours.png" \
        -n "mutool draw ${dpi} dpi" \
        "mutool draw -q -r $dpi -o $work/mupdf.png $work/dense.pdf 1"
done
