#!/usr/bin/env bash
# Runs every fuzz target for a while, seeded from the project's own fixtures.
#
#   tests/fuzz/run_all.sh BUILD_DIR [SECONDS_PER_TARGET]
#
# BUILD_DIR is a build with RECMINT_FUZZ=ON (the `fuzz` preset: build/fuzz). Inputs that
# crash a target are kept in BUILD_DIR/fuzz-artifacts; make each one a regression fixture.
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-60}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
artifacts="$build/fuzz-artifacts"
scratch_root=/tmp
[ -w /dev/shm ] && scratch_root=/dev/shm
work=$(mktemp -d "$scratch_root/recmint-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$artifacts" "$work"/{listing,papertape,option_parser,conversion,scratch}
export RECMINT_FUZZ_SCRATCH="$work/scratch"

seed=0
add_seed() { # target file [prefix bytes]
    seed=$((seed + 1))
    if [ $# -eq 3 ]; then
        { printf "$3"; cat "$2"; } >"$work/$1/seed$seed"
    else
        cp "$2" "$work/$1/seed$seed"
    fi
}
while IFS= read -r -d '' f; do
    add_seed listing "$f"
    # Flags (a listing, with an entry address), identifier, entry text, output name.
    add_seed conversion "$f" '\002\011helloCode\005START\005out.c'
done < <(find -L "$source_dir/examples" "$source_dir/tests" -type f \( -name '*.lst' -o -name '*.LST' \) -print0)
while IFS= read -r -d '' f; do
    add_seed papertape "$f"
    add_seed conversion "$f" '\001\011helloCode\000\005out.c'
done < <(find -L "$source_dir/examples" "$source_dir/tests" -type f \( -name '*.ptap' -o -name '*.bin' \) -print0)
while IFS= read -r -d '' f; do
    seed=$((seed + 1))
    tr -d '\n' <"$f" | tr ' ' '\0' >"$work/option_parser/seed$seed"
done < <(find "$source_dir/tests/golden" -type f -name args -print0)

failed=0
for target in listing papertape option_parser conversion; do
    echo "fuzzing $target for ${seconds}s"
    # The whole conversion prints its banner and help text on every run: keep them out.
    quiet=
    [ "$target" = conversion ] && quiet=-close_fd_mask=3
    (cd "$work" && "$build/tests/fuzz/fuzz_$target" $quiet -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -max_len=65536 -artifact_prefix="$artifacts/$target-" \
        "$work/$target") >"$work/$target.log" 2>&1 || {
        echo "fuzz_$target failed:"
        grep -v -E '^(ERROR: |WARNING: )' "$work/$target.log" | tail -60
        failed=1
    }
    grep -E '^(Done|#[0-9]+ *DONE)' "$work/$target.log" | tail -1 || true
done
exit $failed
