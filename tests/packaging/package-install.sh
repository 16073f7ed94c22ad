#!/bin/sh
# Builds the Debian package from the built tree, unpacks it into a scratch root as dpkg would
# install it, and runs the tools from there. Arguments: the cpack program, the tree's
# CPackConfig.cmake and the project version. lintian, where installed, must find no error.
set -u
cpack=$1
config=$2
version=$3

. "$(dirname "$0")/scratch.sh"

"$cpack" --config "$config" -B "$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    fail "cpack did not make the package"
}
deb=$(find "$work/out" -maxdepth 1 -name '*.deb')
[ -n "$deb" ] && [ "$(echo "$deb" | wc -l)" -eq 1 ] || fail "no single .deb in $work/out"

dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb cannot unpack $deb"
root=$work/root

answer=$("$root/usr/bin/snaptool" --version) || fail "snaptool --version failed"
[ "$answer" = "snaptool $version" ] || fail "snaptool --version said '$answer'"
"$root/usr/bin/snaptool" info --builtin | grep -q '"title": *"Vellumcrafter Report"' ||
    fail "the unpacked snaptool cannot read the built-in printout"

# A long PDF is written in parts and joined by a module of its own, which the unpacked snaptool
# must find beside itself: a joined file carries the /ID the joining gives it, while one run of
# the PDF engine writes none.
two_pages=${VALMOR_TEST_SOURCE_DIR:?}/tests/fixtures/snapshots/page-300-inches.vfp
"$root/usr/bin/snaptool" pdf "$two_pages" -j 2 -o "$work/joined.pdf" ||
    fail "the unpacked snaptool cannot write a PDF in parts"
grep -aq '/ID' "$work/joined.pdf" || fail "the unpacked snaptool did not join its parts"

# Packages are read by a module of their own as well: the unpacked snaptool must find it to
# expand one.
mkdir "$work/package"
cp "$two_pages" "$work/package/claim.VFP"
(cd "$work/package" && zip -q claim.VPZ claim.VFP && rm claim.VFP) ||
    fail "zip cannot make a package"
"$root/usr/bin/snaptool" expand "$work/package/claim.VPZ" >/dev/null ||
    fail "the unpacked snaptool cannot expand a package"
cmp -s "$two_pages" "$work/package/claim.VFP" ||
    fail "the expanded snapshot differs from the packed one"

for file in \
    usr/bin/Snapview usr/bin/CheckAdjustrack usr/bin/checkadjustrack-session usr/bin/atcheck \
    usr/share/applications/snapview.desktop usr/share/applications/checkadjustrack.desktop \
    etc/xdg/autostart/checkadjustrack.desktop \
    usr/share/mime/packages/valmor-snapview.xml \
    usr/share/icons/hicolor/scalable/apps/snapview.svg \
    usr/share/icons/hicolor/scalable/apps/checkadjustrack.svg \
    usr/share/icons/hicolor/scalable/mimetypes/application-x-valmor-snapshot.svg \
    usr/share/icons/hicolor/scalable/mimetypes/application-x-valmor-snapshot-package.svg \
    usr/share/doc/valmor/copyright usr/share/doc/valmor/changelog.gz; do
    [ -f "$root/$file" ] || fail "the package lacks /$file"
done
# A snapshot, a package and the program each have a picture of their own in a file manager.
icons=$root/usr/share/icons/hicolor/scalable
for type in application-x-valmor-snapshot application-x-valmor-snapshot-package; do
    cmp -s "$icons/mimetypes/$type.svg" "$icons/apps/snapview.svg" &&
        fail "the $type files show the program's own icon"
    grep -q "<icon name=\"$type\"/>" "$root/usr/share/mime/packages/valmor-snapview.xml" ||
        fail "the MIME type $type does not name its icon"
done
cmp -s "$icons/mimetypes/application-x-valmor-snapshot.svg" \
    "$icons/mimetypes/application-x-valmor-snapshot-package.svg" &&
    fail "a snapshot and a package show the same icon"
set -- "$root"/usr/lib/*/valmor/libvalmor_pdf_join.so
[ -f "$1" ] || fail "the package lacks the PDF joining module"
set -- "$root"/usr/lib/*/valmor/libvalmor_zip.so
[ -f "$1" ] || fail "the package lacks the package reading module"
[ -x "$root/usr/bin/checkadjustrack-session" ] || fail "checkadjustrack-session is not executable"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx /etc/xdg/autostart/checkadjustrack.desktop ||
    fail "the autostart entry is not a conffile"
# `apt remove` keeps the autostart entry (a conffile): it must name in TryExec the program it
# starts, so that a desktop skips it once that program is gone.
for entry in etc/xdg/autostart/checkadjustrack.desktop usr/share/applications/checkadjustrack.desktop; do
    program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$root/$entry")
    [ "$(sed -n 's/^TryExec=//p' "$root/$entry")" = "$program" ] ||
        fail "/$entry does not try its program $program"
    [ -x "$root/usr/bin/$program" ] || fail "/$entry starts $program, which is not in /usr/bin"
done

# Every program has its manual page, which man renders without a complaint; the tools' pages
# hold every option their --help names, as they are made from it.
for program in Snapview CheckAdjustrack checkadjustrack-session snaptool atcheck; do
    page=$root/usr/share/man/man1/$program.1.gz
    [ -f "$page" ] || fail "the package lacks the manual page /usr/share/man/man1/$program.1.gz"
    MANWIDTH=80 man --warnings -l "$page" >"$work/page.txt" 2>"$work/page.log" ||
        fail "man cannot render $program.1.gz"
    [ ! -s "$work/page.log" ] || fail "man warns about $program.1.gz: $(cat "$work/page.log")"
    grep -q "^NAME" "$work/page.txt" || fail "$program.1.gz renders without a NAME section"
    grep -qw -- "$program" "$work/page.txt" || fail "$program.1.gz does not name $program"
done
for tool in snaptool atcheck; do
    MANWIDTH=200 man -l "$root/usr/share/man/man1/$tool.1.gz" >"$work/page.txt" 2>/dev/null
    for option in $("$root/usr/bin/$tool" --help | grep -oE -- '--?[A-Za-z][A-Za-z0-9-]*' | sort -u); do
        grep -qe "$option" "$work/page.txt" || fail "the manual page of $tool lacks its option $option"
    done
done

# The tools' bash completion is where bash looks for it by the command's name, and completes
# verbs and options from the unpacked programs' usage.
completions=$root/usr/share/bash-completion/completions
[ -f "$completions/snaptool" ] && [ -f "$completions/atcheck" ] ||
    fail "the package lacks the completion of snaptool or atcheck in /usr/share/bash-completion/completions"
complete_line() {
    bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); "_${1##*/}"
             echo "${COMPREPLY[*]}"' _ "$@"
}
answer=$(complete_line "$completions/snaptool" "$root/usr/bin/snaptool" re)
[ "$answer" = render ] || fail "the completion of 'snaptool re' gives '$answer', not render"
answer=$(complete_line "$completions/snaptool" "$root/usr/bin/snaptool" pdf --p)
[ "$answer" = --pages ] || fail "the completion of 'snaptool pdf --p' gives '$answer', not --pages"
answer=$(complete_line "$completions/atcheck" "$root/usr/bin/atcheck" --pa)
[ "$answer" = --password-stdin ] ||
    fail "the completion of 'atcheck --pa' gives '$answer', not --password-stdin"

# What the programs link, as dpkg-shlibdeps found it.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libzip4 libcurl4 libcups2 libqpdf; do
    echo "$depends" | grep -q "$library" || fail "Depends lacks $library: $depends"
done

if command -v lintian >/dev/null 2>&1; then
    lintian --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1
    if grep -q '^E:' "$work/lintian.log"; then
        cat "$work/lintian.log"
        fail "lintian reports errors"
    fi
    # Nor a program without its page, nor a page man stumbles over.
    if grep -qE ': (no-manual-page|binary-without-manpage|manpage-has-errors-from-man|groff-message)' \
        "$work/lintian.log"; then
        cat "$work/lintian.log"
        fail "lintian finds fault with the manual pages"
    fi
else
    echo "lintian is not installed: the package is not checked by it"
fi
echo "package $deb installs and runs"
