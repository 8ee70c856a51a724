#!/usr/bin/env bash
# Runs one golden case of the converter and compares everything it produced.
#
#   run_case.sh RECMINT CASE_DIR WORK_DIR CONTACT
#
# CASE_DIR holds `args` (the command line after the program name, in shell words), the
# input files, and the expected results: `expected.status`, which every case has, and
# `expected.stdout`, `expected.stderr` and `expected.c` for the file written as out.c (or
# as the name in the file `output`), each compared when present; without `expected.c`, no
# such file may appear. The case runs in a copy of CASE_DIR under WORK_DIR with the header
# time fixed; what it produced stays there for inspection when it fails.
set -u
recmint=$1 case_dir=$2 work=$3 contact=$4

# Every folder is taken for a case, so one that lacks the files of a case fails.
for needed in args expected.status; do
    [ -f "$case_dir/$needed" ] || { echo "$case_dir is no golden case: it has no $needed"; exit 2; }
done
rm -rf "$work" && mkdir -p "$work" && cp -RL "$case_dir"/. "$work"/ || exit 2
cd "$work" || exit 2
rm -f expected.* args output
output=out.c
[ -f "$case_dir/output" ] && output=$(cat "$case_dir/output")

eval "set -- $(cat "$case_dir/args")"
SOURCE_DATE_EPOCH=1766311200 bash -c 'exec -a recmint "$0" "$@"' "$recmint" "$@" \
    >actual.stdout 2>actual.stderr
echo $? >actual.status
[ -f "$output" ] && mv "$output" actual.c

# Expected files carry the default contact address.
for f in actual.*; do
    sed -i "s/$(printf '%s' "$contact" | sed 's/[][\/.*^$]/\\&/g')/recmint@example.org/g" "$f"
done

failed=0
for kind in stdout stderr status c; do
    expected="$case_dir/expected.$kind"
    if [ -f "$expected" ]; then
        if ! cmp -s "$expected" "actual.$kind"; then
            echo "--- $kind differs (expected, actual in $work):"
            diff -u "$expected" "actual.$kind" | head -40
            failed=1
        fi
    elif [ "$kind" = c ] && [ -f actual.c ]; then
        echo "--- $output was written but no file was expected"
        failed=1
    fi
done
exit $failed
