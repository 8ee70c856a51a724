#!/usr/bin/env bash
# Holds the README's first commands to what they do, run as written from a folder laid
# out as the source tree: the conversion of the bundled example prints what the README
# shows and writes its file into the build folder, which git ignores, and the run of
# that file in SIMH prints what the README shows. Also keeps the README's apt-get line
# and CI's naming the same packages.
#
#   readme_commands.sh RECMINT SOURCE_DIR CONTACT
#
# CONTACT is the build's RECMINT_CONTACT, which the banner shows.
set -u
. "$(dirname "$0")/../require_tool.sh"
recmint=$(realpath "$1") source=$(realpath "$2") contact=$3
readme=$source/README.md

work=$(mktemp -d "${TMPDIR:-/tmp}/recmint-readme-XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# packages FILE: the packages of the file's first apt-get install, one a line, sorted.
packages() {
    sed -e ':joined' -e '/\\$/{N;s/\\\n//;b joined' -e '}' "$1" | grep -m 1 -o 'apt-get install -y .*' |
        tr -s ' ' '\n' | tail -n +4 | sort
}
diff <(packages "$readme") <(packages "$source/.ci/run") || fail "the README and .ci/run install other packages"

# shown_after TEXT: the indented block that follows the README's line TEXT, unindented.
shown_after() {
    awk -v line="$1" 'found && /^    / { sub(/^    /, ""); print; shown = 1; next }
        found && shown { exit } $0 == line { found = 1 }' "$readme"
}

mkdir -p "$work/build/default" && ln -s "$recmint" "$work/build/default/recmint" &&
    ln -s "$source/examples" "$work/examples" && cd "$work" || exit 2

# The first command, after the build.
convert=$(sed -n 's/^    cmake --workflow --preset default && \(\.\/build\/default\/recmint .*\)$/\1/p' "$readme")
[ "$(wc -l <<<"$convert")" -eq 1 ] && [ -n "$convert" ] || fail "no single first command: $convert"
output=$(sed -n 's/.* -cs \([^ ]*\) .*/\1/p' <<<"$convert")
[[ $output == build/* ]] && grep -qx '/build/' "$source/.gitignore" ||
    fail "the first command writes $output, which git does not ignore"
SOURCE_DATE_EPOCH=0 bash -c "$convert" >printed 2>&1 || { cat printed; fail "$convert"; }
diff <(shown_after "It prints" | sed "s/^Contact: recmint@example.org\$/Contact: $contact/") printed ||
    fail "the first command prints other lines than the README shows"
grep -q '^    22     ,     // word count$' "$output" || fail "$output does not hold the 22 words"

# The run in SIMH, last, as the only check that needs a tool.
run=$(sed -n 's/^    \(python3 examples\/run_in_simh\.py .*\)$/\1/p' "$readme" | head -n 1)
[ "$run" = "python3 examples/run_in_simh.py $output" ] || fail "the README does not run $output: $run"
require_tool pdp11
bash -c "$run" >printed 2>&1 || { cat printed; fail "$run"; }
diff <(shown_after "which prints the program's line on standard output and the rest on standard error:") \
    <(tr -d '\r' <printed) || fail "the run in SIMH prints other lines than the README shows"
echo "the README's commands print what it shows"
