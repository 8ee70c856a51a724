#!/usr/bin/env python3
"""Checks that recmint reads the benchmark's listings as the generator meant them: in each
of the three layouts, for a few seeds, the conversion succeeds without a warning and the
generated file holds exactly the words and bytes that the program's statements list. A
layout written wrong would make the benchmark time lines that recmint passes over.

    benchmark_listings_test.py RECMINT SOURCE_DIR
"""

import re
import subprocess
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True
recmint, source = sys.argv[1], Path(sys.argv[2])
sys.path.insert(0, str(source / "bench"))
import bench_inputs  # noqa: E402
import listing_layouts  # noqa: E402

SIZE = 120_000
SEEDS = (1, 2, 3)


class RecordingListing(listing_layouts.SizedListing):
    """A listing that also keeps the bytes its statements list, by address."""

    def __init__(self, *args):
        super().__init__(*args)
        self.bytes = {}

    def take(self, program, statement, first):
        if not self.done:
            for listed in [statement] + statement.expansion:
                self.record(listed)
        super().take(program, statement, first)

    def record(self, statement):
        if statement.kind not in ("code", "data"):
            return
        for i, value in enumerate(statement.words):
            if statement.is_bytes:
                self.bytes[statement.address + i] = value
            else:
                self.bytes[statement.address + 2 * i] = value & 0o377
                self.bytes[statement.address + 2 * i + 1] = value >> 8


def converted_bytes(c_file):
    """The bytes of the generated file's records, by address."""
    found = {}
    for address, values in re.findall(r"/\* (0[0-7]+): \*/ ([0-7, ]+)", Path(c_file).read_text()):
        for i, word in enumerate(int(v, 8) for v in values.replace(",", " ").split()):
            found[int(address, 8) + 2 * i] = word & 0o377
            found[int(address, 8) + 2 * i + 1] = word >> 8
    return found


def check(seed, work):
    listings = [RecordingListing(name, SIZE, str(work / f"{name}_{seed}.lst")) for name in listing_layouts.LAYOUTS]
    listing_layouts.write_listings(bench_inputs.seeded(seed, "listing"), listings)
    failures = []
    for listing in listings:
        output = work / f"{listing.layout.name}_{seed}.c"
        run = subprocess.run([recmint, "-ml", listing.path, "-cs", str(output), "-cid", "bench", "-ea", "START"],
                             capture_output=True, text=True)
        messages = [line for line in (run.stdout + run.stderr).splitlines() if line.startswith(("WARNING", "ERROR"))]
        if run.returncode != 0 or messages:
            failures.append(f"{listing.path}: status {run.returncode}: {messages}")
            continue
        found = converted_bytes(output)
        expected = listing.bytes
        # A byte that .EVEN skips is in the file as 0, and listed nowhere.
        extra = {a: v for a, v in found.items() if a not in expected and v != 0}
        wrong = {a: (expected[a], found.get(a)) for a in expected if found.get(a) != expected[a]}
        if extra or wrong or len(expected) < SIZE // 40:
            first = sorted(wrong)[:5]
            failures.append(f"{listing.path}: {len(expected)} bytes listed, {len(wrong)} read otherwise "
                            f"(first {[(oct(a), wrong[a]) for a in first]}), {len(extra)} not listed")
    return failures


def main():
    with tempfile.TemporaryDirectory(prefix="recmint-bench-listings-") as scratch:
        failures = [failure for seed in SEEDS for failure in check(seed, Path(scratch))]
    for failure in failures:
        print(f"FAIL: {failure}")
    if failures:
        return 1
    print(f"{len(SEEDS) * len(listing_layouts.LAYOUTS)} benchmark listings read as generated")
    return 0


if __name__ == "__main__":
    sys.exit(main())
