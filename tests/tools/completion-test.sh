#!/bin/bash
# Completes command lines of snaptool and atcheck as bash would and checks what is offered.
# Arguments: the completion script, the built snaptool and atcheck.
#
# Besides a table of cases on today's programs, the same script runs against a stand-in
# snaptool whose usage holds verbs and options the real one does not have (yet): what the
# program's --help names must complete without an edit to the completion script.
set -u
completion=$(realpath "$1")
snaptool=$(realpath "$2")
atcheck=$(realpath "$3")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The files of every case: snapshots and packages in either case, a picture, a certificate,
# other files and a folder.
mkdir "$work/files" "$work/files/sub" "$work/bin"
touch "$work/files/"{a.VFP,b.vpz,c.txt,d.BMP,ca.pem,out.png,out.pdf,"e f.VFP"}

cat >"$work/bin/snaptool" <<'EOF'
#!/bin/sh
cat <<'USAGE'
usage: snaptool VERB [ARGUMENTS]

verbs:
  info PATH...|--builtin [-r] [--files-from FILE [-0]]
                          header and pages of each snapshot as one JSON object a line
  grep [-i] [-F|-E] [-l|-c] [--json] PATTERN PATH...
                          the pages whose texts match PATTERN
  merge FILE... --into OUT.pdf
                          a verb this script has never heard of
options of info, grep and merge:
  --shard K/N             every input whose place in the sorted list is K modulo N
USAGE
EOF
chmod +x "$work/bin/snaptool"

# Prints, one a line, what bash would offer for the command line "$@" (its last word being
# the one completed).
complete_line() {
    (
        cd "$work/files" || exit 1
        # shellcheck disable=SC1090
        source "$completion" || exit 1
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        "_${1##*/}"
        printf '%s\n' "${COMPREPLY[@]}"
    )
}

# Each case: a command line (shell words; "stand-in" is the stand-in snaptool), what must be
# offered, and what must not.
while IFS='|' read -r line offered refused; do
    case $line in '' | '#'*) continue ;; esac
    eval "words=($line) offered=($offered) refused=($refused)"
    [ "${words[0]}" = snaptool ] && words[0]=$snaptool
    [ "${words[0]}" = atcheck ] && words[0]=$atcheck
    [ "${words[0]}" = stand-in ] && words[0]=$work/bin/snaptool
    answer=$(complete_line "${words[@]}")
    for word in "${offered[@]}"; do
        grep -qxF -- "$word" <<<"$answer" || fail "'$line' does not offer $word (offers: $(tr '\n' ' ' <<<"$answer"))"
    done
    for word in "${refused[@]}"; do
        grep -qxF -- "$word" <<<"$answer" && fail "'$line' offers $word"
    done
done <<'CASES'
# the verbs, and the tool's own options
snaptool ''                      | info expand picture text render pdf | --help a.VFP
snaptool re                      | render                      | text
snaptool -                       | --help --version            | info --pages
# each verb's options, and only its own
snaptool render -                | --page --pages --dpi --zoom -j -o --builtin | --width --background
snaptool picture -               | -o --width --height --background | --pages --builtin
snaptool text --                 | --builtin --page            | --dpi -o
snaptool render -o x.png -       | --page --dpi                | -o
# the files each verb reads, in either case, and the folders to find them in
snaptool info ''                 | a.VFP b.vpz sub             | c.txt d.BMP ca.pem
snaptool pdf sub/../a            | sub/../a.VFP                | a.VFP
snaptool expand ''               | b.vpz sub                   | a.VFP c.txt
snaptool picture ''              | d.BMP sub                   | a.VFP c.txt
snaptool text ''                 | 'e f.VFP'                   | c.txt
# option values: the kind of file the usage names, page sets, nothing for numbers
snaptool render a.VFP -o ''      | out.png sub                 | out.pdf a.VFP
snaptool pdf a.VFP -o ''         | out.pdf sub                 | out.png a.VFP
snaptool render a.VFP --pages '' | ALL ODD EVEN                | a.VFP
snaptool render a.VFP --dpi ''   |                             | a.VFP sub
snaptool picture d.BMP --background '' |                       | d.BMP
# grep's pattern is no file; the paths after it are
snaptool grep ''                 |                             | a.VFP sub
snaptool grep word ''            | a.VFP b.vpz sub             | c.txt
atcheck -                        | --url --user --password-stdin --cacert --json --max-answer-mb --section --dir | --password
atcheck --dir ''                 | sub                         | a.VFP ca.pem
atcheck --cacert ''              | ca.pem sub                  |
atcheck --url ''                 |                             | sub ca.pem
atcheck --json --u               | --url --user                | --json
# a usage with verbs and options of tomorrow
stand-in ''                      | info grep merge             | render
stand-in info -                  | -r --files-from -0 --shard --builtin | -i --json --into
stand-in grep -                  | -i -F -E -l -c --json --shard | -r --builtin
stand-in grep -i ''              |                             | a.VFP
stand-in grep -i word ''         | a.VFP sub                   | c.txt
stand-in info --files-from ''    | c.txt a.VFP sub             |
stand-in info --shard ''         |                             | a.VFP sub
stand-in merge a.VFP --into ''   | out.pdf sub                 | out.png
stand-in merge ''                | a.VFP c.txt sub             |
CASES

# Every option the programs' usage names completes for some verb: one that a new version adds
# needs no edit to the completion script.
verbs=$("$snaptool" --help | sed -n 's/^  \([a-z][a-z0-9-]*\) .*/\1/p' | sort -u)
[ -n "$verbs" ] || fail "no verbs in snaptool --help"
for option in $("$snaptool" --help | grep -oE -- '(^|[^A-Za-z0-9%-])--?[A-Za-z][A-Za-z0-9-]*' |
    sed 's/^[^-]*//' | sort -u); do
    found=no
    for verb in $verbs; do
        if complete_line "$snaptool" "$verb" - | grep -qxF -- "$option"; then
            found=yes
            break
        fi
    done
    [ $found = yes ] || fail "snaptool's $option completes for no verb"
done
for option in $("$atcheck" --help | grep -oE -- '(^|[^A-Za-z0-9-])--?[A-Za-z][A-Za-z0-9-]*' |
    sed 's/^[^-]*//' | sort -u); do
    complete_line "$atcheck" - | grep -qxF -- "$option" || fail "atcheck's $option does not complete"
done

if [ $failures -gt 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "completion: every case passed"
