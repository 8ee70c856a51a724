#!/usr/bin/env bash
# Lints the man page with one formatter; any message at all fails the test.
#
#   lint_man_page.sh groff|mandoc PAGE
set -u
. "$(dirname "$0")/../require_tool.sh"
tool=$1 page=$2

require_tool "$tool"
case $tool in
    # -t: the page starts with '\" t and holds a table.
    groff) messages=$(groff -t -man -ww -z "$page" 2>&1) ;;
    mandoc) messages=$(mandoc -T lint "$page" 2>&1) ;;
    *) echo "unknown formatter $tool" >&2; exit 2 ;;
esac
status=$?
if [ $status -ne 0 ] || [ -n "$messages" ]; then
    printf '%s\n' "$messages"
    echo "$tool reported the above for $page (status $status)"
    exit 1
fi
