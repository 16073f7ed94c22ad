#!/usr/bin/env bash
# snaptool on an archive of snapshots against MuPDF on the same pages as PDF files, as whole
# programs, side by side in one run:
#
#   PNG           200 one-page snapshots in one snaptool run on one worker against 200
#                 sequential `mutool draw` runs, and on 4 workers against `xargs -P4` of them;
#   PDF           the same 200 to PDF against 200 `mutool convert` runs, sequential and -P4;
#   grep          a word over 2,000 five-page snapshots against `pdfgrep -r` over the same as
#                 PDF files, with the number of hits of each (they must agree);
#   peak memory   of a 2,000-file batch against a one-file run, to PNG and to PDF and of grep.
#
# Each file-by-file row has its "one process a file" snaptool row too: what a batch cost
# before the verbs took many inputs.
#
#   bench/archive-vs-mupdf.sh [BUILD_DIR]     (default build/release; needs mupdf-tools,
#                                              hyperfine and pdfgrep, see scripts/setup)
#
# SNAPTOOL=path times another snaptool build on the same files; FILES, GREP_FILES and RUNS
# change the sizes (200, 2000) and the runs a row (5).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
snaptool=${SNAPTOOL:-$build/tools/snaptool/snaptool}
files=${FILES:-200}
grepFiles=${GREP_FILES:-2000}
runs=${RUNS:-5}
for tool in mutool hyperfine pdfgrep xargs /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# copies KIND FOLDER COUNT: COUNT copies of one bench snapshot, and each as PDF in FOLDER-pdf.
copies() {
    mkdir -p "$work/$2" "$work/$2-pdf"
    "$build/bench/make_bench_snapshot" "$1" "$work/$1.VFP"
    "$snaptool" pdf "$work/$1.VFP" -j 1 -o "$work/$1.pdf"
    for i in $(seq -w 1 "$3"); do
        cp "$work/$1.VFP" "$work/$2/claim-$i.VFP"
        cp "$work/$1.pdf" "$work/$2-pdf/claim-$i.pdf"
    done
}
copies claim-page pages "$files"
copies claim-pages reports "$grepFiles"
mkdir -p "$work/png" "$work/pdf"

# Shell scripts for the rows that are many processes, so that hyperfine starts no shell of its
# own for the others.
cat >"$work/each.sh" <<'SCRIPT'
#!/usr/bin/env bash
# each.sh N KIND: one process a file of $INPUTS, N at once; KIND is what each process runs.
set -euo pipefail
printf '%s\n' "$INPUTS"/* | xargs -P "$1" -n 1 "$0.$2"
SCRIPT
cat >"$work/each.sh.mutool-png" <<SCRIPT
#!/usr/bin/env bash
exec mutool draw -q -r 96 -o "$work/png/\$(basename "\$1" .pdf).png" "\$1" 1
SCRIPT
cat >"$work/each.sh.mutool-pdf" <<SCRIPT
#!/usr/bin/env bash
exec mutool convert -o "$work/pdf/\$(basename "\$1" .pdf).pdf" "\$1"
SCRIPT
cat >"$work/each.sh.snaptool-png" <<SCRIPT
#!/usr/bin/env bash
exec "$snaptool" render "\$1" --dpi 96 -o "$work/png/\$(basename "\$1" .VFP).png"
SCRIPT
cat >"$work/each.sh.snaptool-pdf" <<SCRIPT
#!/usr/bin/env bash
exec "$snaptool" pdf "\$1" -j 1 -o "$work/pdf/\$(basename "\$1" .VFP).pdf"
SCRIPT
chmod +x "$work"/each.sh*
each() { echo "env INPUTS=$work/$1 $work/each.sh $2 $3"; } # FOLDER PROCESSES KIND

# row NAME COMMAND NAME COMMAND...: the commands timed side by side, alternating.
row() {
    local args=()
    while [ $# -gt 0 ]; do
        args+=(-n "$1" "$2")
        shift 2
    done
    hyperfine -N --warmup 1 --runs "$runs" --time-unit millisecond --style basic \
        --export-markdown "$work/row.md" \
        "${args[@]}" >/dev/null
    tail -n +3 "$work/row.md"
}

echo "| command | mean [ms] | min [ms] | max [ms] | relative |"
echo "|:---|---:|---:|---:|---:|"
row "snaptool render, $files files in one run, -j 1" \
    "$snaptool render $work/pages -j 1 --dpi 96 -o $work/png/%n.png" \
    "mutool draw, $files runs one after another" "$(each pages-pdf 1 mutool-png)" \
    "snaptool render, $files runs one after another" "$(each pages 1 snaptool-png)"
row "snaptool pdf, $files files in one run, -j 1" \
    "$snaptool pdf $work/pages -j 1 -o $work/pdf/%n.pdf" \
    "mutool convert, $files runs one after another" "$(each pages-pdf 1 mutool-pdf)" \
    "snaptool pdf, $files runs one after another" "$(each pages 1 snaptool-pdf)"
row "snaptool render, $files files in one run, -j 4" \
    "$snaptool render $work/pages -j 4 --dpi 96 -o $work/png/%n.png" \
    "mutool draw, $files runs, xargs -P4" "$(each pages-pdf 4 mutool-png)" \
    "snaptool render, $files runs, xargs -P4" "$(each pages 4 snaptool-png)"
row "snaptool pdf, $files files in one run, -j 4" \
    "$snaptool pdf $work/pages -j 4 -o $work/pdf/%n.pdf" \
    "mutool convert, $files runs, xargs -P4" "$(each pages-pdf 4 mutool-pdf)" \
    "snaptool pdf, $files runs, xargs -P4" "$(each pages 4 snaptool-pdf)"
row "snaptool grep, $grepFiles five-page files" "$snaptool grep subrogation $work/reports" \
    "pdfgrep -r, the same as PDF" "pdfgrep -r subrogation $work/reports-pdf"

echo
echo "| hits of the word | snaptool grep | pdfgrep -r |"
echo "|:---|---:|---:|"
ours=$("$snaptool" grep subrogation "$work/reports" | wc -l)
theirs=$(pdfgrep -r subrogation "$work/reports-pdf" | wc -l)
echo "| subrogation, $grepFiles files | $ours | $theirs |"

echo
echo "| peak memory | one file [KiB] | $grepFiles files [KiB] | ratio |"
echo "|:---|---:|---:|---:|"
peak() { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -n 1; }
mkdir -p "$work/one"
cp "$work/reports/$(ls "$work/reports" | head -n 1)" "$work/one/"
memory() { # NAME COMMAND-WITH-@INPUT@
    local one many
    one=$(peak ${2//@INPUT@/$work/one})
    many=$(peak ${2//@INPUT@/$work/reports})
    echo "| $1 | $one | $many | $(awk -v a="$many" -v b="$one" 'BEGIN{printf "%.2f", a/b}') |"
}
memory "render -j 4 to PNG" "$snaptool render @INPUT@ -j 4 --dpi 96 -o $work/png/%n.png"
memory "pdf -j 4" "$snaptool pdf @INPUT@ -j 4 -o $work/pdf/%n.pdf"
memory "grep" "$snaptool grep -c subrogation @INPUT@"
