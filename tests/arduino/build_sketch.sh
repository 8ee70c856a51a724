#!/usr/bin/env bash
# Builds the Arduino sketch for the Mega 2560 with arduino-mk as a user of the template
# would: first with its defaults (the bundled hello.lst), then, in the same directory and
# through make -C with paths relative to where make started, with a listing of its own,
# another record list name and entry address, then from the bundled tape, then with an
# odd entry address. Checks that the program file follows every change and that make
# clean removes it, that the sketch fits the board's RAM, and runs three of the builds in
# simavr, reading their serial output.
#
#   build_sketch.sh RECMINT SOURCE_DIR
set -u
. "$(dirname "$0")/../require_tool.sh"
recmint=$(realpath "$1") source=$(realpath "$2")

require_tool make
require_tool avr-gcc
require_tool avr-size
require_file /usr/share/arduino/Arduino.mk arduino-mk
require_file /usr/share/arduino/hardware/arduino/avr/cores/arduino/Arduino.h arduino-core-avr

work=$(mktemp -d "${TMPDIR:-/tmp}/recmint-sketch-XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A copy of the examples without anything that an earlier build in the source tree left.
cp -R "$source/examples" "$work/" || exit 2
sketch=$work/examples/arduino/pdp11_loader
build=$sketch/build-mega-atmega2560
rm -rf "$sketch"/build-* "$sketch"/hello_program.*
cd "$work" || exit 2

# sketch_make LOG ARGS...: make in the sketch from $work, the way a user would call it.
sketch_make() {
    local log=$1
    shift
    SOURCE_DATE_EPOCH=0 make -C examples/arduino/pdp11_loader RECMINT="$recmint" "$@" \
        >"$log" 2>&1 || { tail -n 40 "$log"; fail "make $*"; }
}
program_has() {
    grep -qx -- "$1" "$sketch/hello_program.inc" || fail "hello_program.inc lacks: $1"
}

# 1. The defaults: the bundled listing, the header from the examples directory.
sketch_make make-hello.log
program_has 'const PROGMEM Pdp11DataRecordList helloProgram = {'
[ -s "$build/pdp11_loader.hex" ] || fail "no .hex"
cp "$build/pdp11_loader.hex" hello.hex || exit 2

# The emulated memory, the core's buffers and the stack share 8 KiB; keep 1 KiB free.
ram=$(avr-size -A "$build/pdp11_loader.elf" | awk '$1 == ".data" || $1 == ".bss" { n += $2 } END { print n }')
[ "$ram" -le 7168 ] || fail "static RAM $ram bytes leaves too little of the 8192 for the stack"

# 2. A listing of the user's own, older than the program file made from hello.lst, named
# relative to the directory make starts in; its entry point is not its first word.
cp "$source/tests/data/listings/countdown.lst" . && touch -d '2000-01-01' countdown.lst || exit 2
countdown=(LISTING=countdown.lst CID=countdownCode EA=GO)
sketch_make make-countdown.log "${countdown[@]}"
program_has 'const PROGMEM Pdp11DataRecordList countdownCode = {'
program_has '    0002002,    // execution entry address'
cp "$build/pdp11_loader.hex" countdown.hex || exit 2
! cmp -s hello.hex countdown.hex || fail "the countdown build made the same .hex as hello.lst"

# Up to date while nothing changes; out of date when a variable does.
make -q -C examples/arduino/pdp11_loader RECMINT="$recmint" "${countdown[@]}" hello_program.inc >/dev/null 2>&1 ||
    fail "hello_program.inc is remade although nothing changed"
! make -q -C examples/arduino/pdp11_loader RECMINT="$recmint" "${countdown[@]}" EA= hello_program.inc \
    >/dev/null 2>&1 ||
    fail "hello_program.inc is not remade when EA changes"

# 3. The bundled tape names its own transfer address; EA is empty by default for a tape.
sketch_make make-tape.log TAPE="$source/examples/hello.ptap"
grep -q -- "-pt $source/examples/hello.ptap " make-tape.log || fail "the tape was not converted"
program_has '    0001000,    // execution entry address'

# 4. An odd entry address, which the sketch takes for none, as it takes 1.
sketch_make make-odd.log EA=1001
program_has '    0001001,    // execution entry address'
cp "$build/pdp11_loader.hex" odd.hex || exit 2

sketch_make make-clean.log clean
[ ! -e "$sketch/hello_program.inc" ] && [ ! -e "$sketch/hello_program.settings" ] &&
    [ ! -e "$build" ] || fail "make clean left: $(ls "$sketch")"

# Both programs in simavr. The sketch halts the CPU once it has reported, which ends the
# simulation.
require_tool simavr
run_in_simavr() {
    local hex=$1 line serial
    shift
    timeout 60 simavr -m atmega2560 -f 16000000 "$hex" >"$hex.log" 2>&1 ||
        { cat "$hex.log"; fail "simavr did not end cleanly for $hex"; }
    serial=$(sed 's/\x1b\[[0-9;]*m//g' "$hex.log")
    for line in "$@"; do
        grep -qF "$line" <<<"$serial" || { printf '%s\n' "$serial"; fail "$hex: serial output lacks: $line"; }
    done
}
run_in_simavr hello.hex "Loaded 22 words from 1 records" "Entry address: 001000" \
    "001000: 012706 001000 012701 001032 112100 001406 105737 177564"
run_in_simavr countdown.hex "Loaded 8 words from 1 records" "Entry address: 002002" \
    "002002: 012706 002000 016700 177766 005300 001376 000000 000000"
run_in_simavr odd.hex "Loaded 22 words from 1 records" "Entry address: none"
echo "built and ran the programs ($ram bytes of RAM)"
