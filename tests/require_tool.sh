# Sourced by the shell tests that need an outside tool. A missing tool skips the test
# (status 77, which CTest reports as skipped) unless RECMINT_REQUIRE_TOOLS is set, as in
# CI, where it fails the test.

skip_or_fail() {
    if [ -n "${RECMINT_REQUIRE_TOOLS:-}" ]; then
        echo "required: $1" >&2
        exit 1
    fi
    echo "skipping: $1 is missing" >&2
    exit 77
}

# require_tool COMMAND
require_tool() {
    command -v "$1" >/dev/null 2>&1 || skip_or_fail "tool $1"
}

# require_file PATH PACKAGE
require_file() {
    [ -e "$1" ] || skip_or_fail "$1 (Debian package $2)"
}
