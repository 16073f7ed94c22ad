#!/usr/bin/env bash
# snaptool against MuPDF on the same pages, as whole programs, side by side in one run:
#
#   page images   `snaptool render` of the dense page at 96 and 300 dpi and of a near-blank page
#                 (what start-up costs) against `mutool draw` of the same page as PDF;
#   peak memory   of both at 300 dpi on the dense page;
#   many pages    200 pages as PNG in one process (`render --pages` where snaptool has it, else
#                 one process a page) against `mutool draw ... 1-200`;
#   PDF           `snaptool pdf` of 2,000 text pages (in parts on every core, and in one part),
#                 of ten of those pages, of the dense page and of a page of every record against
#                 `mutool convert` of the same pages, and the PDF's size against the snapshot's;
#   toolkit floor the least a program on our toolkit does for a page (start, one font, one text
#                 on a page image or a PDF page, or 3,000 texts on a PDF page) against MuPDF's
#                 whole runs on the near-blank, every-record and dense pages: what no snaptool run
#                 on those pages can go below.
#
#   bench/render-vs-mupdf.sh [BUILD_DIR]      (default build/release; needs mupdf-tools, hyperfine)
#
# SNAPTOOL=path times another snaptool build (an older one, to compare) on the same snapshots.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
snaptool=${SNAPTOOL:-$build/tools/snaptool/snaptool}
runs=${RUNS:-10}
for tool in mutool hyperfine /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

"$build/bench/make_bench_snapshot" blank "$work/probe.VFP"
single=() # what asks snaptool for one part, where it writes PDFs in parts
if "$snaptool" pdf "$work/probe.VFP" -j 1 -o "$work/probe.pdf" 2>/dev/null; then
    single=(-j 1)
fi
for kind in dense blank text-pages every-record; do
    "$build/bench/make_bench_snapshot" "$kind" "$work/$kind.VFP"
    "$snaptool" pdf "$work/$kind.VFP" "${single[@]}" -o "$work/$kind.pdf"
done

pair() { # OUR_NAME OURS THEIR_NAME THEIRS
    hyperfine -N --warmup 2 --runs "$runs" --style basic --export-markdown "$work/row.md" \
        -n "$1" "$2" -n "$3" "$4" >/dev/null
    tail -n 2 "$work/row.md"
}
compare() { pair "snaptool $1" "$2" "mutool $1" "$3"; } # NAME OURS THEIRS

echo "| command | mean [ms] | min [ms] | max [ms] | relative |"
echo "|:---|---:|---:|---:|---:|"
for dpi in 96 300; do
    compare "render dense ${dpi} dpi" \
        "$snaptool render $work/dense.VFP --dpi $dpi -o $work/ours.png" \
        "mutool draw -q -r $dpi -o $work/mupdf.png $work/dense.pdf 1"
done
compare "render near-blank 96 dpi" \
    "$snaptool render $work/blank.VFP --dpi 96 -o $work/ours.png" \
    "mutool draw -q -r 96 -o $work/mupdf.png $work/blank.pdf 1"

if "$snaptool" render "$work/text-pages.VFP" --pages 1-2 -o "$work/probe-%d.png" 2>/dev/null; then
    many="$snaptool render $work/text-pages.VFP --dpi 96 --pages 1-200 -o $work/ours-%03d.png"
    # MuPDF draws on one core: the same work on one worker.
    hyperfine --warmup 1 --runs 3 --style basic --export-markdown "$work/row.md" \
        -n "snaptool 200 pages as PNG, one worker" "$many -j 1" >/dev/null
    tail -n 1 "$work/row.md"
else
    many="bash -c 'for p in \$(seq 1 200); do $snaptool render $work/text-pages.VFP --dpi 96 \
--page \$p -o $work/ours-\$p.png || exit 1; done'"
fi
hyperfine --warmup 1 --runs 3 --style basic --export-markdown "$work/row.md" \
    -n "snaptool 200 pages as PNG" "$many" \
    -n "mutool 200 pages as PNG" \
    "mutool draw -q -r 96 -o $work/mupdf-%03d.png $work/text-pages.pdf 1-200" >/dev/null
tail -n 2 "$work/row.md"

for kind in text-pages dense every-record; do
    compare "pdf $kind" \
        "$snaptool pdf $work/$kind.VFP -o $work/ours.pdf" \
        "mutool convert -o $work/mupdf.pdf $work/$kind.pdf"
done
compare "pdf pages 1-10 of text-pages" \
    "$snaptool pdf $work/text-pages.VFP --pages 1-10 -o $work/ours.pdf" \
    "mutool convert -o $work/mupdf.pdf $work/text-pages.pdf 1-10"
if [ ${#single[@]} -gt 0 ]; then
    # MuPDF converts on one core: the long document in one part as well.
    hyperfine -N --warmup 1 --runs 3 --style basic --export-markdown "$work/row.md" \
        -n "snaptool pdf text-pages, one part" \
        "$snaptool pdf $work/text-pages.VFP -j 1 -o $work/ours.pdf" >/dev/null
    tail -n 1 "$work/row.md"
fi

floor=$build/bench/toolkit_floor
pair "toolkit floor, one text on a page image" "$floor image" \
    "mutool render near-blank 96 dpi" "mutool draw -q -r 96 -o $work/mupdf.png $work/blank.pdf 1"
pair "toolkit floor, one text on a PDF page" "$floor pdf $work/floor.pdf" \
    "mutool pdf every-record" "mutool convert -o $work/mupdf.pdf $work/every-record.pdf"
pair "toolkit floor, 3,000 texts on a PDF page" "$floor pdf $work/floor.pdf 3000" \
    "mutool pdf dense" "mutool convert -o $work/mupdf.pdf $work/dense.pdf"

echo
echo "| peak memory, dense page at 300 dpi | KiB |"
echo "|:---|---:|"
peak() { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -n 1; }
echo "| snaptool render | $(peak "$snaptool" render "$work/dense.VFP" --dpi 300 -o "$work/ours.png") |"
echo "| mutool draw | $(peak mutool draw -q -r 300 -o "$work/mupdf.png" "$work/dense.pdf" 1) |"

echo
echo "| size, 2,000 text pages | bytes | × snapshot |"
echo "|:---|---:|---:|"
snapshot=$(stat -c %s "$work/text-pages.VFP")
mutool convert -o "$work/mupdf.pdf" "$work/text-pages.pdf"
"$snaptool" pdf "$work/text-pages.VFP" -o "$work/text-pages-parts.pdf"
for entry in "snapshot:$work/text-pages.VFP" "snaptool pdf, one part:$work/text-pages.pdf" \
    "snaptool pdf, in parts:$work/text-pages-parts.pdf" "mutool convert:$work/mupdf.pdf"; do
    size=$(stat -c %s "${entry#*:}")
    echo "| ${entry%%:*} | $size | $(awk -v a="$size" -v b="$snapshot" 'BEGIN{printf "%.2f", a/b}') |"
done
