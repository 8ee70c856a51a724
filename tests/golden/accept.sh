#!/usr/bin/env bash
# Copies what a golden case produced in the last test run into its expected files, for a
# new case. Read every accepted file before committing it.
#
#   tests/golden/accept.sh BUILD_DIR CASE...
set -euo pipefail
build=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
for case in "$@"; do
    work="$build/tests/golden/$case"
    for kind in stdout stderr status c; do
        if [ -f "$work/actual.$kind" ]; then
            cp "$work/actual.$kind" "$here/convert/$case/expected.$kind"
        fi
    done
    echo "accepted $case"
done
