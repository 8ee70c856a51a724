#!/usr/bin/env python3
"""Times recmint against the tools a user would pick instead, on inputs it makes itself.

    python3 bench/run_benchmark.py [--recmint PATH] [--runs N] [--warmup N] [--quick]

Each input is converted by recmint and, in the same rounds, by the tools it is compared
with: `srec_cat T -dec_binary -o O -C-Array p -output_word` and `xxd -i` on the tape's
raw data bytes for the tapes, `wc -l` for the listings. The listings are one program in
each of the three layouts (DEC's wide and teletype layouts, the cross-assembler's) at
50 kB, 300 kB, 1 MB and 50 MB. Every command runs the warm-up runs first, then the timed
runs, the commands of an input taking turns. The script prints the median time of each
command with its spread (fastest to slowest run) and the ratio of recmint's median to
the other tool's; recmint's CPU time (user and system, from runs of its own in the same
rounds) and the instructions it executes, whole program, counted once by callgrind when
valgrind is installed; and the peak resident memory of recmint, with a short and with a
100-character record-list identifier.

The inputs are made from a fixed seed in a scratch directory that is removed at the end.
--make-inputs DIR writes them into DIR instead and times nothing, for profiling by hand.
"""

import argparse
import dataclasses
import os
import platform
import re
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
import fixed_cost  # noqa: E402
import listing_program  # noqa: E402

BENCH_DIR = Path(__file__).resolve().parent
SOURCE_DIR = BENCH_DIR.parent
DEFAULT_RECMINT = SOURCE_DIR / "build" / "default" / "recmint"
MEASURE_SOURCE = BENCH_DIR / "measure_run.cc"
DEFAULT_SEED = bench_inputs.DEFAULT_SEED

SHORT_IDENTIFIER = "benchCode"
LONG_IDENTIFIER = ("benchmarkProgramRecords" * 5)[:100]


@dataclass(frozen=True)
class Scale:
    """How large the inputs are."""
    tape_end: int
    small_blocks: int
    every_other_words: int
    listing_sizes: tuple  # bytes


FULL_SCALE = Scale(tape_end=bench_inputs.WRITER_LIMIT, small_blocks=10000,
                   every_other_words=14336, listing_sizes=(50_000, 300_000, 1_000_000, 50_000_000))
QUICK_SCALE = Scale(tape_end=0o4000, small_blocks=100, every_other_words=100, listing_sizes=(10_000, 40_000))


class BenchmarkError(Exception):
    pass


@dataclass(frozen=True)
class Input:
    """One input and the commands that convert it."""
    name: str
    size: int
    recmint_args: list  # recmint's arguments without -cs and -cid
    comparisons: list  # (name, argv) of the other tools
    lines: int = 0  # of a listing


@dataclass
class Timings:
    name: str
    argv: list
    cpu: bool = False  # CPU time (user and system) instead of wall-clock time and memory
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

    for listing in bench_inputs.write_listings(bench_inputs.seeded(seed, "listing"), directory,
                                               scale.listing_sizes):
        inputs.append(Input(
            f"{listing.title} listing, {format_size(listing.nominal_size, 0)}", listing.size,
            ["-ml", listing.path, "-ea", listing_program.START_LABEL],
            [("wc -l", ["wc", "-l", listing.path])], listing.lines))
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
    if timings.cpu:
        status, cpu_ns = cpu_time(timings.argv, stderr_path)
        check_run(timings, status, stderr_path)
        timings.add(cpu_ns, 0)
        return
    helper_status, output, helper_errors = run_process_group([str(helper), str(stderr_path)] + timings.argv)
    if helper_status != 0:
        raise BenchmarkError(f"measuring failed: {helper_errors.strip()}")
    status, elapsed_ns, peak_kib = (int(n) for n in output.split()[:3])
    check_run(timings, status, stderr_path)
    timings.add(elapsed_ns, peak_kib)


def check_run(timings, status, stderr_path):
    errors = Path(stderr_path).read_text(errors="replace")
    if status != 0 or any(line.startswith("ERROR") for line in errors.splitlines()):
        raise BenchmarkError(f"{' '.join(timings.argv)} ended with status {status}:\n{errors}")


def cpu_time(argv, stderr_path):
    """Runs argv once, started straight from this process, and returns its exit status and
    its user and system CPU time in ns. Its peak memory would count this interpreter's
    pages too; measure_run takes that."""
    with open(os.devnull, "wb") as null, open(stderr_path, "wb") as errors:
        pid = os.posix_spawn(argv[0], argv, os.environ, setpgroup=0,
                             file_actions=[(os.POSIX_SPAWN_DUP2, null.fileno(), 1),
                                           (os.POSIX_SPAWN_DUP2, errors.fileno(), 2)])
    try:
        _, wait_status, usage = os.wait4(pid, 0)
    except BaseException:
        os.killpg(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        raise
    return os.waitstatus_to_exitcode(wait_status), round((usage.ru_utime + usage.ru_stime) * 1e9)


def count_instructions(argv, scratch):
    """The instructions argv executes, whole program, as callgrind counts them, or None
    when callgrind cannot run it (a build with AddressSanitizer, say)."""
    log = scratch / "callgrind.log"
    status, _, _ = run_process_group(["valgrind", "--tool=callgrind", f"--log-file={log}",
                                      f"--callgrind-out-file={scratch / 'callgrind.out'}"] + argv)
    found = re.search(r"Collected : (\d+)", log.read_text(errors="replace")) if log.exists() else None
    if status != 0 or not found:
        print(f"note: callgrind could not run {argv[0]} (status {status}); instructions are not counted",
              file=sys.stderr)
        return None
    return int(found.group(1))


@dataclass
class Result:
    """What one input's runs measured."""
    item: Input
    recmint: Timings
    recmint_long: Timings
    comparisons: list  # Timings
    cpu: Timings
    instructions: int = None  # None: not counted


def time_input(helper, item, recmint, scratch, runs, warmup, instructions):
    """Times recmint, recmint with a long identifier and each comparison, and takes
    recmint's CPU time, taking turns; counts recmint's instructions when asked to."""
    def recmint_argv(identifier, output):
        return [str(recmint)] + item.recmint_args + ["-cs", str(scratch / output), "-cid", identifier]

    result = Result(item, Timings("recmint", recmint_argv(SHORT_IDENTIFIER, "recmint.c")),
                    Timings("recmint, long identifier", recmint_argv(LONG_IDENTIFIER, "recmint_long.c")),
                    [Timings(name, argv) for name, argv in item.comparisons],
                    Timings("recmint, CPU time", recmint_argv(SHORT_IDENTIFIER, "recmint_cpu.c"), cpu=True))
    commands = [result.recmint, result.recmint_long, result.cpu] + result.comparisons
    stderr_path = scratch / "stderr.txt"
    for _ in range(warmup):
        for command in commands:
            measure(helper, Timings(command.name, command.argv, command.cpu), stderr_path)
    for run in range(runs):
        # Rotating the order keeps a command from always following the same one.
        for command in commands[run % len(commands):] + commands[:run % len(commands)]:
            measure(helper, command, stderr_path)
    if instructions:
        result.instructions = count_instructions(result.recmint.argv, scratch)
    return result


def available(argv):
    """Resolves the program of argv to a path, or None when it is not installed."""
    path = shutil.which(argv[0])
    return [path] + argv[1:] if path else None


def format_size(size, digits=1):
    for unit, factor in (("MB", 1e6), ("kB", 1e3)):
        if size >= factor:
            return f"{size / factor:.{digits}f} {unit}"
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


def format_instructions(count):
    return f"{count / 1e6:,.1f} M" if count >= 1e6 else f"{count / 1e3:,.0f} k"


def print_tables(results, floor, runs, warmup, recmint, seed):
    print(f"recmint benchmark: {recmint}")
    print(f"{runs} timed runs after {warmup} warm-up runs per command; seed {seed}")
    print(f"machine: {machine_description()}")
    print()
    print("Time: median in ms (fastest–slowest run); ratio = recmint's median / the other's.")
    print()
    print("| input | size | recmint | compared with | its time | ratio |")
    print("|---|---|---|---|---|---|")
    for result in results:
        item = result.item
        for row, other in enumerate(result.comparisons):
            lead = f"| {item.name} | {format_size(item.size)} | {format_time(result.recmint)} |" if row == 0 \
                else "| | | |"
            ratio = result.recmint.median_ms() / other.median_ms()
            print(f"{lead} `{other.name}` | {format_time(other)} | {format_ratio(ratio)} |")
    print()
    counted = all(result.instructions is not None for result in results)
    print("recmint's CPU time, user and system: median in ms (fastest–slowest run); "
          + ("instructions executed, whole program, as callgrind counts them." if counted
             else "instructions not counted (no valgrind, --no-instructions, or callgrind failed)."))
    print()
    print("| input | size | lines | CPU time | instructions | per byte |")
    print("|---|---|---|---|---|---|")
    for result in results:
        item = result.item
        lines = f"{item.lines:,}" if item.lines else ""
        count, per_byte = "", ""
        if result.instructions is not None:
            count = format_instructions(result.instructions)
            per_byte = f"{result.instructions / item.size:.1f}"
        print(f"| {item.name} | {format_size(item.size)} | {lines} | {format_time(result.cpu)} | {count} | "
              f"{per_byte} |")
    print()
    print("Peak resident memory of recmint:")
    print()
    print(f"| input | `-cid {SHORT_IDENTIFIER}` | 100-character identifier |")
    print("|---|---|---|")
    for result in results:
        print(f"| {result.item.name} | {format_memory(result.recmint.peak_kib)} | "
              f"{format_memory(result.recmint_long.peak_kib)} |")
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
        instructions = not args.no_instructions and shutil.which("valgrind") is not None
        if not instructions and not args.no_instructions:
            print("note: valgrind is not installed; instructions are not counted", file=sys.stderr)
        results = []
        for item in inputs:
            comparisons = []
            for name, argv in item.comparisons:
                resolved = available(argv)
                if resolved:
                    comparisons.append((name, resolved))
                else:
                    print(f"note: {argv[0]} is not installed; recmint is not compared with it", file=sys.stderr)
            item = dataclasses.replace(item, comparisons=comparisons)
            print(f"timing {item.name} ...", file=sys.stderr)
            results.append(time_input(helper, item, recmint, scratch, args.runs, args.warmup, instructions))
            instructions = instructions and results[-1].instructions is not None
        floor = Timings("true", [shutil.which("true")])
        for _ in range(args.runs):
            measure(helper, floor, scratch / "stderr.txt")
        print_tables(results, floor, args.runs, args.warmup, recmint, args.seed)
        # Paired runs against an empty static program, many of them: each takes a millisecond.
        fixed_cost.report(helper, recmint, scratch, 1 if args.quick else max(300, args.runs))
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
    parser.add_argument("--listing-sizes", type=parse_sizes,
                        help="sizes of the listings, such as 50k,300k,1M,50M (the default; 10k,40k with --quick)")
    parser.add_argument("--no-instructions", action="store_true",
                        help="do not count instructions with callgrind")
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
    return args


def parse_sizes(text):
    """Sizes in bytes from a list such as 50k,300k,1M: each at least 10k, room for a program."""
    sizes = []
    for part in text.split(","):
        found = re.fullmatch(r"\s*(\d+)([kKM]?)\s*", part)
        if not found:
            raise argparse.ArgumentTypeError(f"not a size: {part!r}")
        size = int(found.group(1)) * {"": 1, "k": 1000, "K": 1000, "M": 1000000}[found.group(2)]
        if size < 10_000:
            raise argparse.ArgumentTypeError(f"{part!r} is less than 10k")
        sizes.append(size)
    return tuple(sizes)


def main():
    args = parse_arguments()
    scale = QUICK_SCALE if args.quick else FULL_SCALE
    if args.listing_sizes:
        scale = Scale(scale.tape_end, scale.small_blocks, scale.every_other_words, args.listing_sizes)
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
