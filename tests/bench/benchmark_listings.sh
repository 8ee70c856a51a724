#!/usr/bin/env bash
# Runs benchmark_listings_test.py, which needs python3: recmint reads the benchmark's
# listings in every layout as the generator wrote them.
#
#   benchmark_listings.sh RECMINT SOURCE_DIR
set -u
. "$2/tests/require_tool.sh"
require_tool python3
exec python3 -B "$(dirname "$0")/benchmark_listings_test.py" "$1" "$2"
