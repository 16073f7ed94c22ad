#!/bin/sh
# The package preset builds what the package holds and nothing else: configured in a scratch
# folder, its build compiles no source of the tests, benchmarks or fuzz targets, while it still
# makes the programs and their manual pages. Arguments: cmake, ninja and the source folder.
set -u
cmake=$1
ninja=$2
source=$3

. "$(dirname "$0")/scratch.sh"

"$cmake" -S "$source" --preset package -B "$work/tree" -DCMAKE_MAKE_PROGRAM="$ninja" \
    >"$work/configure.log" 2>&1 || {
    cat "$work/configure.log"
    fail "the package preset does not configure"
}
"$ninja" -C "$work/tree" -t commands all >"$work/commands" || fail "ninja cannot list the build"
for program in Snapview CheckAdjustrack snaptool atcheck; do
    grep -q -- "-o [^ ]*/$program\b" "$work/commands" || fail "the package build does not link $program"
    grep -q "$program.1" "$work/commands" || fail "the package build does not make $program.1"
done
if grep -E "$source/(tests|bench|fuzz)/" "$work/commands" >"$work/extra"; then
    head -n 5 "$work/extra"
    fail "the package build compiles tests, benchmarks or fuzz targets"
fi
echo "the package preset builds the programs alone"
