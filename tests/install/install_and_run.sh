#!/usr/bin/env bash
# Installs the build into a fresh prefix, checks that every file is where the README says
# and that the README's table names every file installed, and uses it as a new user
# would: the program from the PATH, in a directory of its own, and the man page where man
# finds it.
#
#   install_and_run.sh BUILD_DIR SOURCE_DIR
set -u
. "$(dirname "$0")/../require_tool.sh"
build=$1 source=$2

prefix=$(mktemp -d "${TMPDIR:-/tmp}/recmint-install-XXXXXX") || exit 2
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 ||
    { cat "$prefix/install.log"; fail "cmake --install"; }
[ -x "$prefix/bin/recmint" ] || fail "no $prefix/bin/recmint"
# installed SOURCE PATH: the file SOURCE of the sources was installed as PATH.
installed() {
    cmp -s "$source/$1" "$prefix/$2" || fail "$2 is not $1"
}
installed docs/recmint.1 share/man/man1/recmint.1
installed examples/pdp11data.h share/recmint/pdp11data.h
installed completion/recmint.bash share/bash-completion/completions/recmint
installed packaging/copyright share/doc/recmint/copyright
installed packaging/changelog share/doc/recmint/changelog
# The examples as in the sources, so that the sketch finds the listing and the header
# where its Makefile looks, and without what a build in the source tree leaves.
for file in hello.lst hello.ptap make_tape.py run_in_simh.py pdp11data.h arduino/pdp11_loader/Makefile \
    arduino/pdp11_loader/README.md arduino/pdp11_loader/pdp11_loader.ino \
    arduino/pdp11_loader/program_data.c; do
    installed "examples/$file" "share/doc/recmint/examples/$file"
done
leftovers=$(find "$prefix/share/doc/recmint/examples" -name 'build-*' -o -name 'hello_program.*' -o -name '.gitignore' \
    -o -name __pycache__)
[ -z "$leftovers" ] || fail "installed build leftovers: $leftovers"

# The README's install table: a row names a file by its path, or a directory ending in /
# whose description names the file in backquotes.
table=$(sed -n '/^## Install$/,/^## /p' "$source/README.md" | grep '^| `')
while IFS= read -r file; do
    directory=${file%/*}/ name=${file##*/}
    grep -qF -- "| \`$file\` |" <<<"$table" ||
        grep -F -- "| \`$directory\` |" <<<"$table" | grep -qF -- "\`$name\`" ||
        fail "the README's install table lacks $file"
done < <(cd "$prefix" && find . -path ./install.log -prune -o -type f -print | sed 's|^\./||' | sort)

mkdir "$prefix/work" && cp "$source/examples/hello.lst" "$prefix/work/" && cd "$prefix/work" || exit 2
PATH="$prefix/bin:$PATH" SOURCE_DATE_EPOCH=0 \
    recmint -ml hello.lst -cs hello.inc -cid helloCode -ea START >stdout 2>stderr
status=$?
[ $status -eq 0 ] || { cat stdout stderr; fail "status $status"; }
[ ! -s stderr ] || { cat stderr; fail "messages on standard error"; }
[ "$(tail -n 1 stdout)" = "Converted listing hello.lst to C source file hello.inc." ] ||
    { cat stdout; fail "no success line"; }
grep -q '^const PROGMEM Pdp11DataRecordList helloCode = {$' hello.inc || fail "no record list"
grep -q '^    0001000,    // execution entry address$' hello.inc || fail "entry address not START"

# Last, as the only check that needs a tool: a missing man skips the test, never passes it.
require_tool man
found=$(man -M "$prefix/share/man" -w recmint 2>/dev/null)
[ "$found" = "$prefix/share/man/man1/recmint.1" ] || fail "man finds '$found'"

# The installed sketch, copied as the README says: without a recmint to run, it stops at
# once and says how to name one; with the installed one on the PATH, it builds.
require_tool make
require_tool avr-gcc
require_file /usr/share/arduino/Arduino.mk arduino-mk
require_file /usr/share/arduino/hardware/arduino/avr/cores/arduino/Arduino.h arduino-core-avr
cp -R "$prefix/share/doc/recmint/examples" "$prefix/pdp11" || exit 2
sketch=$prefix/pdp11/arduino/pdp11_loader
make -C "$sketch" RECMINT=no-such-recmint >make.log 2>&1 && { cat make.log; fail "the sketch built without recmint"; }
grep -qxF "pdp11_loader: no-such-recmint is not on the PATH: add its directory to the PATH, or name the program with RECMINT=/path/to/recmint" \
    make.log || { cat make.log; fail "no message for a recmint not on the PATH"; }
! grep -q 'avr-g++' make.log || fail "the sketch compiled before it looked for recmint"
PATH="$prefix/bin:$PATH" make -C "$sketch" >make.log 2>&1 || { tail -n 30 make.log; fail "the installed sketch"; }
[ -s "$sketch/build-mega-atmega2560/pdp11_loader.hex" ] || fail "the installed sketch made no .hex"
echo "installed and ran from $prefix"
