#!/usr/bin/env python3
"""The fixed cost of a run: recmint converting a 32-byte tape, against an empty statically
linked C program, both started by measure_run, taking turns.

    python3 bench/fixed_cost.py [--recmint PATH] [--runs N] [--cpu N]

recmint writes a new file on tmpfs (/dev/shm, else the scratch directory), replaces one,
and writes into standard output (which measure_run sends to /dev/null). Each run of
recmint is paired with one of the empty program, before or after it in turns; the script
prints the medians of both and their ratio. run_benchmark.py prints the same table after
its own.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

BENCH_DIR = Path(__file__).resolve().parent
DEFAULT_RECMINT = BENCH_DIR.parent / "build" / "default" / "recmint"
MEASURE_SOURCE = BENCH_DIR / "measure_run.cc"

# Four leading zeros, a block of two words at 01000 and an end block starting at 01000.
TINY_TAPE = bytes([0, 0, 0, 0,
                   1, 0, 10, 0, 0, 2, 0o240, 0, 0o240, 0, 179,
                   1, 0, 6, 0, 0, 2, 0o367]) + bytes(10)


class FixedCostError(Exception):
    pass


def compile_program(argv, what):
    try:
        done = subprocess.run(argv, capture_output=True, text=True)
    except OSError as error:
        raise FixedCostError(f"cannot build {what}: {error}") from None
    if done.returncode != 0:
        raise FixedCostError(f"building {what} failed:\n{done.stderr}")


def build_empty_program(cc, scratch):
    """An empty C program, linked statically as recmint is: the floor of any start."""
    source = scratch / "empty.c"
    program = scratch / "empty"
    source.write_text("int main(void) { return 0; }\n")
    compile_program([cc, "-O2", "-static", str(source), "-o", str(program)], "the empty static C program")
    return program


def run_once(helper, argv, stderr_path):
    """The wall-clock time of one run of argv in ns, as measure_run takes it."""
    done = subprocess.run([str(helper), str(stderr_path)] + argv, capture_output=True, text=True)
    fields = done.stdout.split()
    if done.returncode != 0 or len(fields) < 2:
        raise FixedCostError(f"measuring failed: {done.stderr.strip()}")
    if int(fields[0]) != 0:
        errors = Path(stderr_path).read_text(errors="replace")
        raise FixedCostError(f"{' '.join(argv)} ended with status {fields[0]}:\n{errors}")
    return int(fields[1])


def measure_fixed_cost(helper, recmint, scratch, runs, cc="cc"):
    """Returns (what recmint writes, its median ms, the empty program's median ms in the
    same pairs, the ratio) for each way of running."""
    empty = build_empty_program(cc, scratch)
    tape = scratch / "tiny.ptap"
    tape.write_bytes(TINY_TAPE)
    shared_memory = Path("/dev/shm")
    place = Path(tempfile.mkdtemp(prefix="recmint-fixed-", dir=shared_memory)) \
        if shared_memory.is_dir() and os.access(shared_memory, os.W_OK) else scratch
    try:
        new_file = place / "new.c"
        replaced = place / "replaced.c"
        convert = [str(recmint), "-pt", str(tape), "-cid", "tinyCode", "-cs"]
        empty_argv = [str(empty)]
        variants = [
            ("a new file on tmpfs", convert + [str(new_file)], new_file),
            ("replacing a file on tmpfs", convert + [str(replaced)], None),
            ("to standard output", convert + ["/dev/stdout"], None),
        ]
        stderr_path = scratch / "fixed_stderr.txt"
        for _, argv, _ in variants:
            run_once(helper, argv, stderr_path)  # warm the caches once
        # Each way of running is paired with a run of the empty program right before or
        # right after it, in turns, so that both meet the same load.
        rows = []
        for name, argv, remove_first in variants:
            own, floor = [], []
            for run in range(runs):
                if remove_first is not None and remove_first.exists():
                    remove_first.unlink()
                if run % 2 == 0:
                    floor.append(run_once(helper, empty_argv, stderr_path))
                    own.append(run_once(helper, argv, stderr_path))
                else:
                    own.append(run_once(helper, argv, stderr_path))
                    floor.append(run_once(helper, empty_argv, stderr_path))
            rows.append((name, statistics.median(own) / 1e6, statistics.median(floor) / 1e6,
                         statistics.median(own) / statistics.median(floor)))
    finally:
        if place != scratch:
            shutil.rmtree(place, ignore_errors=True)
    return rows


def print_table(rows, runs):
    print(f"Fixed cost of recmint on a {len(TINY_TAPE)}-byte tape, against an empty static C program "
          f"(medians of {runs} runs of each, in pairs):")
    print()
    print("| recmint writes | recmint, ms | empty program, ms | ratio |")
    print("|---|---|---|---|")
    for name, own_ms, floor_ms, ratio in rows:
        print(f"| {name} | {own_ms:.3f} | {floor_ms:.3f} | {ratio:.2f} |")


def report(helper, recmint, scratch, runs, cc=None):
    """Measures and prints the table; a system that cannot build the empty static program
    gets a note instead."""
    try:
        rows = measure_fixed_cost(helper, recmint, scratch, runs, cc or os.environ.get("CC", "cc"))
    except FixedCostError as error:
        print(f"note: the fixed cost is not measured: {error}", file=sys.stderr)
        return
    print()
    print_table(rows, runs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--recmint", default=str(DEFAULT_RECMINT), help="the recmint to time (default: %(default)s)")
    parser.add_argument("--runs", type=int, default=300, help="runs of each (default: %(default)s)")
    parser.add_argument("--cc", default=os.environ.get("CC", "cc"), help="C compiler (default: $CC or cc)")
    parser.add_argument("--cxx", default=os.environ.get("CXX", "c++"), help="C++ compiler (default: $CXX or c++)")
    parser.add_argument("--cpu", type=int, help="run everything on this processor, which other work disturbs less")
    args = parser.parse_args()
    if args.runs < 1:
        parser.error("--runs must be at least 1")
    if args.cpu is not None:
        os.sched_setaffinity(0, {args.cpu})
    scratch = Path(tempfile.mkdtemp(prefix="recmint-fixed-"))
    try:
        helper = scratch / "measure_run"
        compile_program([args.cxx, "-O2", "-std=c++20", str(MEASURE_SOURCE), "-o", str(helper)],
                        "the measuring helper")
        rows = measure_fixed_cost(helper, Path(args.recmint).resolve(), scratch, args.runs, args.cc)
        print_table(rows, args.runs)
    except FixedCostError as error:
        print(f"fixed_cost.py: {error}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        return 130
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
