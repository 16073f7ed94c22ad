#!/usr/bin/env bash
# snaptool pdf with the parts it chooses itself against one run (-j 1), as whole programs:
# wall time, CPU time and peak memory of each, on the documents whose parts once cost more than
# they gave or now must pay:
#
#   long-header    one page of text whose header claims 28,728 pages (the default selection
#                  and --pages ALL): the parts follow the pages that exist;
#   light-pages    2,000 pages of one line each: the joining costs more than the drawing;
#   text-pages     2,000 pages of a text report: work worth a part on every core.
#
#   bench/pdf-parts.sh [BUILD_DIR]      (default build/release; needs /usr/bin/time)
#
# SNAPTOOL=path times another snaptool build (an older one, to compare); RUNS=n repeats each.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
snaptool=${SNAPTOOL:-$build/tools/snaptool/snaptool}
runs=${RUNS:-5}
command -v /usr/bin/time >/dev/null || { echo "bench: /usr/bin/time is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# The median of `runs` runs: wall seconds, CPU seconds, peak MiB.
measure() {
    for ((run = 0; run < runs; ++run)); do
        /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$snaptool" pdf "$@" -o "$work/out.pdf"
        awk '{ printf "%.2f %.2f %.1f\n", $1, $2 + $3, $4 / 1024 }' "$work/time"
    done | sort -n | awk -v n="$runs" 'NR == int((n + 1) / 2)'
}

printf '%-26s %-8s %8s %8s %9s\n' document parts wall_s cpu_s peak_MiB
for kind in long-header light-pages text-pages; do
    "$build/bench/make_bench_snapshot" "$kind" "$work/$kind.VFP" 2>/dev/null
    selections=("")
    if [[ $kind == long-header ]]; then
        selections=("" ALL)
    fi
    for selection in "${selections[@]}"; do
        pages=()
        label=$kind
        if [[ -n $selection ]]; then
            pages=(--pages "$selection")
            label="$kind --pages $selection"
        fi
        read -r wall cpu peak < <(measure "$work/$kind.VFP" "${pages[@]}")
        printf '%-26s %-8s %8s %8s %9s\n' "$label" chosen "$wall" "$cpu" "$peak"
        read -r wall cpu peak < <(measure "$work/$kind.VFP" "${pages[@]}" -j 1)
        printf '%-26s %-8s %8s %8s %9s\n' "$label" "-j 1" "$wall" "$cpu" "$peak"
    done
done
