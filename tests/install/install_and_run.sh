#!/usr/bin/env bash
# Installs the build into a fresh prefix and uses it as a new user would: the program
# from the PATH, in a directory of its own, and the man page where man finds it.
#
#   install_and_run.sh BUILD_DIR SOURCE_DIR
set -u
build=$1 source=$2

prefix=$(mktemp -d "${TMPDIR:-/tmp}/recmint-install-XXXXXX") || exit 2
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 ||
    { cat "$prefix/install.log"; fail "cmake --install"; }
[ -x "$prefix/bin/recmint" ] || fail "no $prefix/bin/recmint"
cmp -s "$source/docs/recmint.1" "$prefix/share/man/man1/recmint.1" ||
    fail "share/man/man1/recmint.1 is not docs/recmint.1"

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

if command -v man >/dev/null 2>&1; then
    found=$(man -M "$prefix/share/man" -w recmint 2>/dev/null)
    [ "$found" = "$prefix/share/man/man1/recmint.1" ] || fail "man finds '$found'"
fi
echo "installed and ran from $prefix"
