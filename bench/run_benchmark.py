#!/usr/bin/env python3
"""Times recmint against the tools a user would pick instead, on inputs it makes itself.

    python3 bench/run_benchmark.py [--recmint PATH] [--runs N] [--warmup N] [--quick]

Each input is converted by recmint and, in the same rounds, by the tools it is compared
with: `srec_cat T -dec_binary -o O -C-Array p -output_word` and `xxd -i` on the tape's
raw data bytes for the tapes, `wc -l` for the listings. Every command runs the warm-up
runs first, then the timed runs, the commands of an input taking turns. The script prints
the median time of each command with its spread (fastest to slowest run), the ratio of
recmint's median to the other tool's, and the peak resident memory of recmint, with a
short and with a 100-character record-list identifier.

The inputs are made from a fixed seed in a scratch directory that is removed at the end.
--make-inputs DIR writes them into DIR instead and times nothing, for profiling by hand.
"""

import argparse
import os
import platform
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field
from pathlib import Path

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
import bench_inputs  # noqa: E402

BENCH_DIR = Path(__file__).resolve().parent
SOURCE_DIR = BENCH_DIR.parent
DEFAULT_RECMINT = SOURCE_DIR / "build" / "default" / "recmint"
MEASURE_SOURCE = BENCH_DIR / "measure_run.cc"
DEFAULT_SEED = 20240611

SHORT_IDENTIFIER = "benchCode"
LONG_IDENTIFIER = ("benchmarkProgramRecords" * 5)[:100]


@dataclass(frozen=True)
class Scale:
    """How large the inputs are."""
    tape_end: int
    small_blocks: int
    every_other_words: int
    listing_lines: int


FULL_SCALE = Scale(tape_end=bench_inputs.WRITER_LIMIT, small_blocks=10000,
                   every_other_words=14336, listing_lines=800000)
QUICK_SCALE = Scale(tape_end=0o4000, small_blocks=100, every_other_words=100, listing_lines=700)


class BenchmarkError(Exception):
    pass


@dataclass(frozen=True)
class Input:
    """One input and the commands that convert it."""
    name: str
    size: int
    recmint_args: list  # recmint's arguments without -cs and -cid
    comparisons: list  # (name, argv) of the other tools


@dataclass
class Timings:
    name: str
    argv: list
    times_ns: list = field(default_factory=list)
    peak_kib: int = 0

    def add(self, elapsed_ns, peak_kib):
        self.times_ns.append(elapsed_ns)
        self.peak_kib = max(self.peak_kib, peak_kib)

    def median_ms(self):
        return statistics.median(self.times_ns) / 1e6


def make_inputs(directory, scale, seed):
    """Writes every input into directory; returns the Inputs with their commands."""
    directory = Path(directory)
    inputs = []
    tapes = [
        ("full-range tape", "full_range",
         lambda rng: bench_inputs.full_range_tape(rng, scale.tape_end),
         f"0 to 0{scale.tape_end - 2:o}, 128-byte blocks"),
        ("small-block tape", "small_blocks",
         lambda rng: bench_inputs.small_blocks_tape(rng, scale.small_blocks),
         f"{scale.small_blocks:,} blocks"),
        ("every-other-word tape", "every_other_word",
         lambda rng: bench_inputs.every_other_word_tape(rng, scale.every_other_words),
         f"{scale.every_other_words:,} one-word records"),
    ]
    for title, stem, make, detail in tapes:
        tape = make(bench_inputs.seeded(seed, stem))
        tape_path = directory / f"{stem}.ptap"
        data_path = directory / f"{stem}.raw"
        tape_path.write_bytes(tape.tape)
        data_path.write_bytes(tape.data)
        inputs.append(Input(
            f"{title} ({detail})", len(tape.tape), ["-pt", str(tape_path)],
            [("srec_cat", ["srec_cat", str(tape_path), "-dec_binary", "-o", str(directory / f"{stem}.srec.c"),
                           "-C-Array", "p", "-output_word"]),
             ("xxd -i", ["xxd", "-i", str(data_path), str(directory / f"{stem}.xxd.h")])]))

    listing = bench_inputs.write_listing(bench_inputs.seeded(seed, "listing"), scale.listing_lines,
                                         str(directory / "listing_lf.lst"), str(directory / "listing_crlf.lst"))
    for ends, path in (("LF", listing.path_lf), ("CR LF", listing.path_crlf)):
        inputs.append(Input(
            f"listing ({listing.code_lines:,} code lines, {listing.labels:,} labels, {ends})",
            os.path.getsize(path), ["-ml", path, "-ea", listing.first_label],
            [("wc -l", ["wc", "-l", path])]))
    return inputs


def run_process_group(argv, env=None):
    """Runs argv in a process group of its own, which is killed whole when the benchmark
    is stopped, so that no process of it goes on writing into the scratch directory."""
    with subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env,
                          start_new_session=True) as process:
        try:
            stdout, stderr = process.communicate()
        except BaseException:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            raise
    return process.returncode, stdout, stderr


def build_measure_run(compiler, scratch):
    program = scratch / "measure_run"
    # The compiler's own temporary files go into the scratch directory too.
    env = dict(os.environ, TMPDIR=str(scratch))
    try:
        status, _, errors = run_process_group(
            [compiler, "-O2", "-std=c++20", str(MEASURE_SOURCE), "-o", str(program)], env)
    except OSError as error:
        raise BenchmarkError(f"cannot run the C++ compiler {compiler}: {error}") from None
    if status != 0:
        raise BenchmarkError(f"building the measuring helper failed:\n{errors}")
    return program


def measure(helper, timings, stderr_path):
    """Runs one command once; fails on a nonzero status or an error message."""
    helper_status, output, helper_errors = run_process_group([str(helper), str(stderr_path)] + timings.argv)
    if helper_status != 0:
        raise BenchmarkError(f"measuring failed: {helper_errors.strip()}")
    status, elapsed_ns, peak_kib = (int(n) for n in output.split())
    errors = Path(stderr_path).read_text(errors="replace")
    if status != 0 or any(line.startswith("ERROR") for line in errors.splitlines()):
        raise BenchmarkError(f"{' '.join(timings.argv)} ended with status {status}:\n{errors}")
    timings.add(elapsed_ns, peak_kib)


def time_input(helper, item, recmint, scratch, runs, warmup):
    """Times recmint, recmint with a long identifier and each comparison, taking turns."""
    def recmint_run(name, identifier, output):
        return Timings(name, [str(recmint)] + item.recmint_args + ["-cs", str(scratch / output), "-cid", identifier])

    commands = [recmint_run("recmint", SHORT_IDENTIFIER, "recmint.c"),
                recmint_run("recmint, long identifier", LONG_IDENTIFIER, "recmint_long.c")]
    commands += [Timings(name, argv) for name, argv in item.comparisons]
    stderr_path = scratch / "stderr.txt"
    for _ in range(warmup):
        for command in commands:
            measure(helper, Timings(command.name, command.argv), stderr_path)
    for run in range(runs):
        # Rotating the order keeps a command from always following the same one.
        for command in commands[run % len(commands):] + commands[:run % len(commands)]:
            measure(helper, command, stderr_path)
    return commands


def available(argv):
    """Resolves the program of argv to a path, or None when it is not installed."""
    path = shutil.which(argv[0])
    return [path] + argv[1:] if path else None


def format_size(size):
    for unit, factor in (("MB", 1e6), ("kB", 1e3)):
        if size >= factor:
            return f"{size / factor:.1f} {unit}"
    return f"{size} B"


def format_time(timings):
    low, high = min(timings.times_ns) / 1e6, max(timings.times_ns) / 1e6
    return f"{timings.median_ms():.2f} ({low:.2f}–{high:.2f})"


def format_ratio(ratio):
    return f"{ratio:.2f}" if ratio < 10 else f"{ratio:.1f}"


def format_memory(kib):
    return f"{kib / 1024:.1f} MiB"


def machine_description():
    model = platform.processor() or platform.machine()
    try:
        with open("/proc/cpuinfo") as cpuinfo:
            model = next(line.split(":", 1)[1].strip() for line in cpuinfo if line.startswith("model name"))
    except (OSError, StopIteration):
        pass
    load = " ".join(f"{n:.2f}" for n in os.getloadavg())
    return f"{model}, {os.cpu_count()} CPUs, {platform.system()} {platform.release()}, load average {load}"


def print_tables(results, floor, runs, warmup, recmint, seed):
    print(f"recmint benchmark: {recmint}")
    print(f"{runs} timed runs after {warmup} warm-up runs per command; seed {seed}")
    print(f"machine: {machine_description()}")
    print()
    print("Time: median in ms (fastest–slowest run); ratio = recmint's median / the other's.")
    print()
    print("| input | size | recmint | compared with | its time | ratio |")
    print("|---|---|---|---|---|---|")
    for item, commands in results:
        recmint_timings = commands[0]
        for row, other in enumerate(commands[2:]):
            lead = f"| {item.name} | {format_size(item.size)} | {format_time(recmint_timings)} |" if row == 0 \
                else "| | | |"
            ratio = recmint_timings.median_ms() / other.median_ms()
            print(f"{lead} `{other.name}` | {format_time(other)} | {format_ratio(ratio)} |")
    print()
    print("Peak resident memory of recmint:")
    print()
    print(f"| input | `-cid {SHORT_IDENTIFIER}` | 100-character identifier |")
    print("|---|---|---|")
    for item, commands in results:
        print(f"| {item.name} | {format_memory(commands[0].peak_kib)} | {format_memory(commands[1].peak_kib)} |")
    print()
    print(f"Floor: `true`, started the same way, takes {format_time(floor)} ms and "
          f"{format_memory(floor.peak_kib)}.")


def run_benchmark(args, scale):
    recmint = Path(args.recmint).resolve()
    if not os.access(recmint, os.X_OK):
        raise BenchmarkError(f"no recmint at {recmint}; build it first: cmake --workflow --preset default")
    # A signal that comes while the scratch directory is being made waits until the
    # clean-up below is sure to run.
    stop_signals = {signal.SIGINT, signal.SIGTERM}
    signal.pthread_sigmask(signal.SIG_BLOCK, stop_signals)
    scratch = Path(tempfile.mkdtemp(prefix="recmint-bench-", dir=args.work_dir))
    try:
        signal.pthread_sigmask(signal.SIG_UNBLOCK, stop_signals)
        helper = build_measure_run(args.cxx, scratch)
        print("making the inputs ...", file=sys.stderr)
        inputs = make_inputs(scratch, scale, args.seed)
        results = []
        for item in inputs:
            comparisons = []
            for name, argv in item.comparisons:
                resolved = available(argv)
                if resolved:
                    comparisons.append((name, resolved))
                else:
                    print(f"note: {argv[0]} is not installed; recmint is not compared with it", file=sys.stderr)
            item = Input(item.name, item.size, item.recmint_args, comparisons)
            print(f"timing {item.name} ...", file=sys.stderr)
            results.append((item, time_input(helper, item, recmint, scratch, args.runs, args.warmup)))
        floor = Timings("true", [shutil.which("true")])
        for _ in range(args.runs):
            measure(helper, floor, scratch / "stderr.txt")
        print_tables(results, floor, args.runs, args.warmup, recmint, args.seed)
    finally:
        remove_scratch(scratch)


def remove_scratch(scratch):
    """Removes the scratch directory; a second signal does not cut this short."""
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
    # A process killed a moment ago may still finish creating a file in it.
    for _ in range(10):
        shutil.rmtree(scratch, ignore_errors=True)
        if not scratch.exists():
            return
        time.sleep(0.1)
    print(f"run_benchmark.py: could not remove {scratch}", file=sys.stderr)


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--recmint", default=str(DEFAULT_RECMINT),
                        help="the recmint program to time (default: %(default)s)")
    parser.add_argument("--runs", type=int, default=10, help="timed runs per command (default: %(default)s)")
    parser.add_argument("--warmup", type=int, default=2, help="untimed runs first (default: %(default)s)")
    parser.add_argument("--seed", type=int, default=DEFAULT_SEED, help="seed of the inputs (default: %(default)s)")
    parser.add_argument("--quick", action="store_true",
                        help="tiny inputs and one run without warm-up, to check that the benchmark works")
    parser.add_argument("--listing-lines", type=int,
                        help="code lines of the listing (default: 800,000; 700 with --quick)")
    parser.add_argument("--cxx", default=os.environ.get("CXX", "c++"),
                        help="C++ compiler for the measuring helper (default: $CXX or c++)")
    parser.add_argument("--work-dir", help="where to make the scratch directory (default: the system's)")
    parser.add_argument("--make-inputs", metavar="DIR",
                        help="only write the inputs into DIR (kept) and time nothing")
    args = parser.parse_args()
    if args.quick:
        args.runs, args.warmup = 1, 0
    if args.runs < 1 or args.warmup < 0:
        parser.error("--runs must be at least 1 and --warmup at least 0")
    if args.listing_lines is not None and args.listing_lines < 1:
        parser.error("--listing-lines must be at least 1")
    return args


def main():
    args = parse_arguments()
    scale = QUICK_SCALE if args.quick else FULL_SCALE
    if args.listing_lines:
        scale = Scale(scale.tape_end, scale.small_blocks, scale.every_other_words, args.listing_lines)
    # SIGTERM ends the run like Ctrl-C does, through the clean-up of the scratch directory.
    signal.signal(signal.SIGTERM, lambda signum, frame: sys.exit(128 + signum))
    try:
        if args.make_inputs:
            os.makedirs(args.make_inputs, exist_ok=True)
            for item in make_inputs(args.make_inputs, scale, args.seed):
                print(f"{item.name}: recmint {' '.join(item.recmint_args)}")
        else:
            run_benchmark(args, scale)
    except BenchmarkError as error:
        print(f"run_benchmark.py: {error}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        return 130
    return 0


if __name__ == "__main__":
    sys.exit(main())
