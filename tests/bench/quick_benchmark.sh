#!/usr/bin/env bash
# Runs the benchmark in its quick mode (tiny inputs, one run) to show that it still works:
# every input gets its rows, with every tool it is compared with, and the scratch
# directory is gone afterwards, also when the benchmark is stopped by SIGTERM. The times
# it prints are not looked at.
#
#   quick_benchmark.sh RECMINT SOURCE_DIR CXX
set -u
recmint=$1 source=$2 cxx=$3
. "$source/tests/require_tool.sh"
for tool in python3 srec_cat xxd wc; do require_tool "$tool"; done

work=$(mktemp -d "${TMPDIR:-/tmp}/recmint-quick-bench-XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir "$work/tmp" || exit 2
bench() { TMPDIR="$work/tmp" exec python3 "$source/bench/run_benchmark.py" --recmint "$recmint" --cxx "$cxx" "$@"; }
leftovers() { [ -z "$(ls -A "$work/tmp")" ] || { ls -lA "$work/tmp"; fail "$1 left its scratch directory behind"; }; }

(bench --quick) >"$work/out" 2>"$work/err"
status=$?
[ $status -eq 0 ] || { cat "$work/out" "$work/err"; fail "status $status"; }
leftovers "a run"
for row in \
    '^| full-range tape (0 to 03776, 128-byte blocks) | .* | `srec_cat` | .* |$' \
    '^| | | | `xxd -i` | .* |$' \
    '^| small-block tape (100 blocks) | .* | `srec_cat` | .* |$' \
    '^| every-other-word tape (100 one-word records) | .* | `srec_cat` | .* |$' \
    '^| DEC wide listing, 10 kB | .* | `wc -l` | .* |$' \
    '^| DEC teletype listing, 40 kB | .* | `wc -l` | .* |$' \
    '^| cross-assembler listing, 40 kB | .* | `wc -l` | .* |$' \
    '^| DEC teletype listing, 10 kB | [0-9.]* kB | [0-9,]* | [0-9.]* ([0-9.]*–[0-9.]*) | ' \
    '^| every-other-word tape (100 one-word records) | [0-9.]* kB |  | [0-9.]* ([0-9.]*–[0-9.]*) | ' \
    '^| cross-assembler listing, 40 kB | [0-9.]* MiB | [0-9.]* MiB |$'; do
    grep -q -- "$row" "$work/out" || { cat "$work/out"; fail "no row $row"; }
done
# Every input has its instructions, or the table says that callgrind counted none (it is
# not installed, or cannot run a build with AddressSanitizer).
counted=$(grep -c -- ' | [0-9.]* ([0-9.]*–[0-9.]*) | [0-9,.]* [kM] | [0-9.]* |$' "$work/out")
[ "$counted" -eq 9 ] || { [ "$counted" -eq 0 ] && grep -q 'instructions not counted' "$work/out"; } ||
    { cat "$work/out"; fail "instructions of $counted inputs counted"; }
[ "$(grep -c -- '| `xxd -i` |' "$work/out")" -eq 3 ] || { cat "$work/out"; fail "not every tape compared with xxd -i"; }

# Stopped while it makes its inputs, it still removes them.
bench --listing-sizes 500M >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 300); do
    [ -n "$(ls -A "$work/tmp")" ] && break
    sleep 0.1
done
[ -n "$(ls -A "$work/tmp")" ] || { kill $pid; fail "no scratch directory appeared"; }
kill -TERM $pid
wait $pid
status=$?
[ $status -eq 143 ] || { cat "$work/err"; fail "status $status after SIGTERM"; }
leftovers "a stopped run"
echo "the quick benchmark ran and cleaned up"
