#!/usr/bin/env bash
# Runs examples/run_in_simh.py as a user would: first on files it must refuse before it
# starts anything, then, with SIMH's pdp11, on the bundled greeting converted by recmint,
# to its HALT, and on a program in two records that waits for ever, to the time limit.
# Checks the exit status, the console output byte for byte, what the script says, and
# that it leaves no temporary files.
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
run() {
    local status=$1 output=$2 said=$3
    shift 3
    TMPDIR=$work/tmp python3 "$script" "$@" >stdout 2>stderr
    local actual=$?
    [ $actual -eq "$status" ] || { cat stderr; fail "status $actual, not $status, for: $*"; }
    # shellcheck disable=SC2059
    cmp -s stdout <(printf "$output") || { od -c stdout; fail "not the expected output for: $*"; }
    grep -qF -- "$said" stderr || { cat stderr; fail "no \"$said\" for: $*"; }
}

SOURCE_DATE_EPOCH=0 "$recmint" -ml "$source/examples/hello.lst" -cs hello.c -cid helloCode -ea START \
    >/dev/null || exit 2
SOURCE_DATE_EPOCH=0 "$recmint" -ml "$source/examples/hello.lst" -cs no_entry.c -cid helloCode \
    >/dev/null || exit 2
sed 's/^    22     ,/    21     ,/' hello.c >short_count.c
sed 's/^    &helloCodeRecord00$/    \&otherRecord00/' hello.c >unknown_record.c

# Refused before the simulator is looked for.
run 1 "" "record list helloCode has no entry address (it holds 000001, an odd value)" no_entry.c
run 1 "" "hello.lst holds 0 record lists" "$source/examples/hello.lst"
run 1 "" "record helloCodeRecord00 says 21 words but holds 22" short_count.c
run 1 "" "record list helloCode names &otherRecord00, which is no record of the file" unknown_record.c
run 1 "" "cannot read missing.c: No such file or directory" missing.c
run 1 "" "cannot find the simulator no-such-simulator" --simh no-such-simulator hello.c
run 2 "" "argument --start: 1001 is not an even address" --start 1001 no_entry.c

# The runs need the simulator.
require_tool pdp11
run 0 'Hello, PDP-11!\r\n' "the simulator stopped the program: HALT instruction, PC: 001032" hello.c
run 0 'Hello, PDP-11!\r\n' "22 words in 1 record, starting at 001000" --start 1000 no_entry.c
started=$(date +%s)
run 0 'Hi\r\n> ' "stopped at the time limit of 1 s, PC: 001030" --seconds 1 "$source/tests/simh/prompt_then_wait.c"
[ $(($(date +%s) - started)) -le 10 ] || fail "the run of 1 s took $(($(date +%s) - started)) s"
grep -qF "17 words in 2 records, starting at 001000" stderr || fail "not both records deposited"

[ -z "$(ls -A tmp)" ] || fail "left behind: $(ls -A tmp)"
exit $failed
