#!/usr/bin/env bash
# Holds packaging/copyright to the licence in LICENSE, then builds the Debian package
# from a build directory with CPack and checks it with dpkg-deb: its name, its control
# fields and dependencies, the files it holds, and that the program it installs converts
# the example it installs. Then runs lintian on it, which must report no error and no
# warning.
#
#   build_deb.sh CPACK BUILD_DIR SOURCE_DIR VERSION STATIC_LINK
#
# STATIC_LINK is the build's RECMINT_STATIC_LINK (ON or OFF).
set -u
. "$(dirname "$0")/../require_tool.sh"
cpack=$1 build=$2 source=$3 version=$4 static_link=$5
fail() { echo "FAIL: $*"; exit 1; }

# The copyright file in Debian's machine-readable form: one Expat (MIT) licence for all
# files, whose text is the one in LICENSE, and the same copyright line.
copyright=$source/packaging/copyright
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "packaging/copyright is not in the machine-readable format"
grep -qx 'Files: \*' "$copyright" && grep -qx 'Copyright: 2026 The recmint authors' "$copyright" &&
    [ "$(grep -c '^License: Expat$' "$copyright")" -eq 2 ] || fail "packaging/copyright: no Expat licence for all files"
grep -qx 'Copyright (c) 2026 The recmint authors' "$source/LICENSE" || fail "LICENSE lacks the copyright line"
# The licence text unfolded: the first blank drops, a lone "." is an empty line.
diff <(sed -n '/^ Permission is hereby granted/,$p' "$copyright" | sed -e 's/^ //' -e 's/^\.$//') \
    <(sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE") || fail "packaging/copyright and LICENSE differ"

require_tool dpkg-deb
require_tool dpkg-shlibdeps
require_tool gzip

work=$(mktemp -d "${TMPDIR:-/tmp}/recmint-deb-XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT

"$cpack" --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
deb=$work/recmint_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { ls "$work"; fail "no $deb"; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = recmint ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Section)" = electronics ] || fail "Section: $(field Section)"
[ "$(field Description | head -n 1)" = "convert PDP-11 program code into C records for an Arduino" ] ||
    fail "Description: $(field Description)"
# What dpkg-shlibdeps found: for a static program nothing, or the C library alone where
# only the C++ runtime could be linked statically; for a dynamic one at least libc6.
depends=$(field Depends)
if [ "$static_link" = ON ]; then
    [ -z "$depends" ] || [[ $depends =~ ^libc6(\ \(\>=\ [^\)]+\))?$ ]] || fail "Depends: $depends"
else
    [[ $depends =~ (^|\ )libc6[\ ,] ]] || fail "Depends: $depends"
fi

# The files, each where the README says.
dpkg-deb -c "$deb" | awk '{ print $1, $6 }' | sort -k 2 >"$work/contents" || exit 2
for entry in "-rwxr-xr-x ./usr/bin/recmint" \
    "-rw-r--r-- ./usr/share/man/man1/recmint.1.gz" \
    "-rw-r--r-- ./usr/share/recmint/pdp11data.h" \
    "-rw-r--r-- ./usr/share/bash-completion/completions/recmint" \
    "-rw-r--r-- ./usr/share/doc/recmint/copyright" \
    "-rw-r--r-- ./usr/share/doc/recmint/changelog.gz" \
    "-rw-r--r-- ./usr/share/doc/recmint/README.md" \
    "-rw-r--r-- ./usr/share/doc/recmint/examples/hello.lst" \
    "-rw-r--r-- ./usr/share/doc/recmint/examples/hello.ptap" \
    "-rw-r--r-- ./usr/share/doc/recmint/examples/make_tape.py" \
    "-rw-r--r-- ./usr/share/doc/recmint/examples/run_in_simh.py" \
    "-rw-r--r-- ./usr/share/doc/recmint/examples/pdp11data.h" \
    "-rw-r--r-- ./usr/share/doc/recmint/examples/arduino/pdp11_loader/Makefile" \
    "-rw-r--r-- ./usr/share/doc/recmint/examples/arduino/pdp11_loader/README.md" \
    "-rw-r--r-- ./usr/share/doc/recmint/examples/arduino/pdp11_loader/pdp11_loader.ino" \
    "-rw-r--r-- ./usr/share/doc/recmint/examples/arduino/pdp11_loader/program_data.c"; do
    grep -qxF -- "$entry" "$work/contents" || { cat "$work/contents"; fail "the package lacks: $entry"; }
done
! grep -E 'build-|hello_program\.|\.gitignore|__pycache__' "$work/contents" || fail "the package holds build leftovers"

# The files' contents: the sources' own, the man page and the changelog compressed.
root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
cmp -s "$source/examples/pdp11data.h" "$root/usr/share/recmint/pdp11data.h" || fail "pdp11data.h differs"
gzip -dc "$root/usr/share/man/man1/recmint.1.gz" | cmp -s - "$source/docs/recmint.1" || fail "man page differs"
cmp -s "$copyright" "$root/usr/share/doc/recmint/copyright" || fail "copyright differs"
head -n 1 <(gzip -dc "$root/usr/share/doc/recmint/changelog.gz") | grep -q "^recmint ($version) " ||
    fail "the changelog's latest entry is not version $version"

# The installed program converts the installed example.
cd "$work" || exit 2
SOURCE_DATE_EPOCH=0 "$root/usr/bin/recmint" -ml "$root/usr/share/doc/recmint/examples/hello.lst" \
    -cs hello.c -cid helloCode -ea START >run.log 2>&1 || { cat run.log; fail "the packaged recmint failed"; }
grep -q '^    0001000,    // execution entry address$' hello.c || fail "no entry address in hello.c"

require_tool lintian
lintian "$deb" >lintian.log 2>&1
status=$?
if [ $status -gt 1 ] || grep -q '^[EW]:' lintian.log; then
    cat lintian.log
    fail "lintian reports errors or warnings (status $status)"
fi
grep '^[IPN]:' lintian.log
echo "built and checked $(basename "$deb")"
