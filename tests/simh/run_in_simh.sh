#!/usr/bin/env bash
# Runs examples/run_in_simh.py as a user would: first on files it must refuse before it
# starts anything, then, with SIMH's pdp11, on the bundled greeting converted by recmint,
# to its HALT, on a program in two records that waits for ever, to the time limit, and
# on that program again, stopped by each signal that stops the script. Checks the exit
# status, the console output byte for byte, what the script says, and that it leaves no
# temporary files.
#
#   run_in_simh.sh RECMINT SOURCE_DIR
set -u
. "$(dirname "$0")/../require_tool.sh"
recmint=$(realpath "$1") source=$(realpath "$2")
script=$source/examples/run_in_simh.py

require_tool python3
work=$(mktemp -d "${TMPDIR:-/tmp}/recmint-simh-XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" && mkdir tmp || exit 2
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# run STATUS OUTPUT SAID ARGS...: runs the script with ARGS and expects STATUS, exactly
# OUTPUT (a printf format) on standard output, and SAID among what it says on standard error.
# The timeout only stops a run that hangs, as one that ignored its time limit would.
run() {
    local status=$1 output=$2 said=$3
    shift 3
    TMPDIR=$work/tmp timeout 300 python3 "$script" "$@" >stdout 2>stderr
    local actual=$?
    [ $actual -eq "$status" ] || { cat stderr; fail "status $actual, not $status, for: $*"; }
    # shellcheck disable=SC2059
    cmp -s stdout <(printf "$output") || { od -c stdout; fail "not the expected output for: $*"; }
    grep -qF -- "$said" stderr || { cat stderr; fail "no \"$said\" for: $*"; }
}

# refused SAID FILE: the script refuses FILE with status 1 and one line, its own, that
# holds SAID.
refused() {
    run 1 "" "$@"
    [ "$(wc -l <stderr)" -eq 1 ] && grep -q '^run_in_simh: ' stderr ||
        { cat stderr; fail "not one line of the script's own for: $2"; }
}

SOURCE_DATE_EPOCH=0 "$recmint" -ml "$source/examples/hello.lst" -cs hello.c -cid helloCode -ea START \
    >/dev/null || exit 2
SOURCE_DATE_EPOCH=0 "$recmint" -ml "$source/examples/hello.lst" -cs no_entry.c -cid helloCode \
    >/dev/null || exit 2
sed 's/^    22     ,/    21     ,/' hello.c >short_count.c
sed 's/^    &helloCodeRecord00$/    \&otherRecord00/' hello.c >unknown_record.c
# Numbers too long for Python to convert, and 120 kB that a reader that searched again
# from every start of a comment or record would take minutes over.
digits=$(printf '9%.0s' {1..5000})
sed "s/ 0012701,/ $digits,/" hello.c >long_word.c
sed "/execution entry address/s/0001000,/0x$digits$digits,/" hello.c >long_entry.c
{ cat hello.c; printf '/* %.0s' {1..40000}; } >open_comments.c
{ cat hello.c; printf 'Pdp11DataRecord r = {%.0s' {1..6000}; } >open_records.c

# Refused before the simulator is looked for.
refused "record list helloCode has no entry address (it holds 000001, an odd value)" no_entry.c
refused "hello.lst holds 0 record lists" "$source/examples/hello.lst"
refused "record helloCodeRecord00 says 21 words but holds 22" short_count.c
refused "record list helloCode names &otherRecord00, which is no record of the file" unknown_record.c
refused "cannot read missing.c: No such file or directory" missing.c
refused "a word of record helloCodeRecord00 is a constant of 5000 digits, far above 177777: '999" long_word.c
refused "the entry address of record list helloCode is a constant of 10000 digits" long_entry.c
refused "open_comments.c: the comment that begins on line 27 is never closed" open_comments.c
refused "open_records.c: the initializer of Pdp11DataRecord r is never closed by a }" open_records.c
refused "cannot find the simulator no-such-simulator" --simh no-such-simulator hello.c
run 2 "" "argument --start: 1001 is not an even address" --start 1001 no_entry.c

# The runs need the simulator.
require_tool pdp11
run 0 'Hello, PDP-11!\r\n' "the simulator stopped the program: HALT instruction, PC: 001032" hello.c
run 0 'Hello, PDP-11!\r\n' "22 words in 1 record, starting at 001000" --start 1000 no_entry.c
run 0 'Hi\r\n> ' "stopped at the time limit of 1 s, PC: 001030" --seconds 1 "$source/tests/simh/prompt_then_wait.c"
grep -qF "17 words in 2 records, starting at 001000" stderr || fail "not both records deposited"
python3 "$source/tests/simh/stop_by_signal.py" "$script" "$source/tests/simh/prompt_then_wait.c" "$work/tmp" ||
    fail "a stop signal did not end the run cleanly"

[ -z "$(ls -A tmp)" ] || fail "left behind: $(ls -A tmp)"
exit $failed
