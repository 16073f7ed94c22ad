# Sourced by the packaging checks: a scratch folder, $work, removed when the check ends, and
# fail, which reports a failed check and ends it.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
