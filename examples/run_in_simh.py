#!/usr/bin/env python3
"""Runs the program of a C file that recmint wrote in SIMH's PDP-11 simulator.

Reads the file's record list and its records, deposits every record's words into
SIMH's `pdp11` (Debian package simh), starts the program at the list's entry address
with the processor at priority 0, and shows its console output as it comes. The run
ends when the program halts (or the simulator stops it for another reason) or at the
time limit. The console output goes to standard output, exactly as the program wrote
it; what this script says goes to standard error. The program gets no console input.

    run_in_simh.py [--seconds N] [--start ADDRESS] [--simh PROGRAM] FILE.c

Exit status: 0 when the program ran (to a stop or to the time limit); 1 when it could
not be started (a file that cannot be read or is not a record file, a list without an
entry address, no simulator) or the simulator failed; 2 for a wrong command line;
128 + the signal's number after SIGINT (Ctrl-C, 130), SIGHUP (129) or SIGTERM (143),
once the simulator is stopped and the script's temporary folder removed.
"""

import argparse
import contextlib
import os
import pty
import re
import secrets
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import tty

PROGRAM = "run_in_simh"
# The I/O page starts here: recmint writes no words at or above it, and depositing
# there would write device registers instead of memory.
IO_PAGE = 0o160000
WORD_LIMIT = 0o177777
# How long the simulator may take to read its commands, and to stop and quit once the
# program has stopped or has been asked to.
SETUP_SECONDS = 30
STOP_SECONDS = 5
# Console output held back, in case it is the start of the simulator's stop message, is
# shown once the simulator has been quiet this long: the message comes all at once.
QUIET_SECONDS = 0.25
COMMAND_FILE = "run.ini"
# The console characters that the simulator's teleprinter shows besides the printable
# ones: BEL, BS, HT, LF and CR.
SHOWN_CONTROLS = (0o7, 0o10, 0o11, 0o12, 0o15)
# No constant of a record file has more significant digits than this. A longer one is
# refused before its value is taken: Python will not convert a decimal number of
# thousands of digits, nor print one.
MOST_DIGITS = 24
# How much of a value that cannot be read a message quotes.
QUOTED_CHARACTERS = 40
# The signals that stop the script: Ctrl-C, a closed terminal, and a request to end
# (kill, timeout, a CI job being stopped).
STOP_SIGNALS = (signal.SIGINT, signal.SIGHUP, signal.SIGTERM)


class RunError(Exception):
    """Why the program could not be run; the text says it in full."""


class Stopped(Exception):
    """A stop signal arrived: the script cleans up and ends with 128 + its number."""


class StopSignals:
    """Turns the first stop signal into Stopped, but only inside `interruptible()`: the
    parts that start the simulator and clean up after it run to their end, and a signal
    that arrives meanwhile is raised where the next interruptible part begins. Later
    signals are only noted, so that nothing interrupts the clean-up."""

    def __init__(self):
        self.received = None  # the first stop signal's number
        self.raised = False
        self.open = False
        for number in STOP_SIGNALS:
            # One that was ignored when the script started (nohup) stays ignored.
            if signal.getsignal(number) is not signal.SIG_IGN:
                signal.signal(number, self.handle)

    def handle(self, number, frame):
        if self.received is None:
            self.received = number
        self.raise_if_due()

    def raise_if_due(self):
        if self.open and self.received is not None and not self.raised:
            self.raised = True
            raise Stopped()

    @contextlib.contextmanager
    def interruptible(self):
        self.open = True
        try:
            self.raise_if_due()
            yield
        finally:
            self.open = False


class Record:
    def __init__(self, name, start, words):
        self.name = name
        self.start = start
        self.words = words


def quoted(text):
    """Text for a message, on one line and cut short."""
    text = " ".join(text.split())
    return text if len(text) <= QUOTED_CHARACTERS else text[:QUOTED_CHARACTERS] + "..."


def line_number(text, position):
    return text.count("\n", 0, position) + 1


def strip_comments(text, path):
    """The text with every comment made a blank. Whichever comment starts first is taken,
    so that a "//" inside a block comment does not count, and each search goes on from
    where the last one ended: the time is linear in the text's length."""
    pieces = []
    position = 0
    comment = re.compile(r"/[*/]")
    while match := comment.search(text, position):
        pieces += [text[position:match.start()], " "]
        if match.group() == "//":
            end = text.find("\n", match.end())  # the line end stays
            position = len(text) if end < 0 else end
        else:
            end = text.find("*/", match.end())
            if end < 0:
                raise RunError(f"{path}: the comment that begins on line "
                               f"{line_number(text, match.start())} is never closed")
            position = end + 2
    pieces.append(text[position:])
    return "".join(pieces)


def c_integer(text, what):
    """The value of a C integer constant: octal with a leading 0, decimal or hexadecimal."""
    match = re.fullmatch(r"(0[xX][0-9a-fA-F]+|0[0-7]*|[1-9][0-9]*)[uUlL]*", text)
    if not match:
        raise RunError(f"{what} is not a C integer constant: {quoted(text)!r}")
    digits = match.group(1)
    base = 16 if digits[1:2] in ("x", "X") else 8 if digits.startswith("0") else 10
    significant = len(digits[2 if base == 16 else 0:].lstrip("0"))
    if significant > MOST_DIGITS:
        raise RunError(f"{what} is a constant of {significant} digits, far above {WORD_LIMIT:06o}: "
                       f"{quoted(text)!r}")
    return int(digits, base)


def initializer_items(body):
    items = [item.strip() for item in body.split(",")]
    if items and items[-1] == "":
        items.pop()  # a trailing comma
    return items


def declarations(text, type_name, path):
    """The name and the initializer's text of every `TYPE_NAME name = { ... }`. The
    initializer ends at the first "}", as in the files recmint writes; each search goes on
    after it, and an initializer that never ends is refused at once, so the time is
    linear in the text's length."""
    found = []
    head = re.compile(rf"\b{type_name}\s+(\w+)\s*=\s*\{{")
    position = 0
    while match := head.search(text, position):
        end = text.find("}", match.end())
        if end < 0:
            raise RunError(f"{path}: the initializer of {type_name} {quoted(match.group(1))} "
                           "is never closed by a }")
        found.append((match.group(1), text[match.end():end]))
        position = end + 1
    return found


def read_records(text, path):
    records = {}
    for name, body in declarations(text, "Pdp11DataRecord", path):
        items = initializer_items(body)
        if len(items) < 2:
            raise RunError(f"{path}: record {name} lacks its start address or word count")
        start = c_integer(items[0], f"{path}: the start address of record {name}")
        count = c_integer(items[1], f"{path}: the word count of record {name}")
        words = [c_integer(item, f"{path}: a word of record {name}") for item in items[2:]]
        if count != len(words):
            raise RunError(f"{path}: record {name} says {count} words but holds {len(words)}")
        if start % 2 or start + 2 * count > IO_PAGE:
            raise RunError(f"{path}: record {name} does not lie at an even address below "
                           f"{IO_PAGE:06o}: it starts at {start:06o} and holds {count} words")
        if any(word > WORD_LIMIT for word in words):
            raise RunError(f"{path}: record {name} holds a value above {WORD_LIMIT:06o}")
        if name in records:
            raise RunError(f"{path}: record {name} is defined twice")
        records[name] = Record(name, start, words)
    return records


def read_program(path):
    """The record list's name, its entry address and its records, in the list's order."""
    try:
        with open(path, "rb") as file:
            text = file.read().decode("latin-1")
    except OSError as error:
        raise RunError(f"cannot read {path}: {error.strerror}") from None
    text = strip_comments(text, path)
    records = read_records(text, path)
    lists = declarations(text, "Pdp11DataRecordList", path)
    if len(lists) != 1:
        raise RunError(f"{path} holds {len(lists)} record lists (Pdp11DataRecordList), not one: "
                       "is it a file that recmint wrote?")
    name, items = lists[0][0], initializer_items(lists[0][1])
    if len(items) < 2:
        raise RunError(f"{path}: record list {name} lacks its entry address or record count")
    entry = c_integer(items[0], f"{path}: the entry address of record list {name}")
    count = c_integer(items[1], f"{path}: the record count of record list {name}")
    if entry > WORD_LIMIT:
        raise RunError(f"{path}: the entry address {entry:o} of record list {name} "
                       f"is above {WORD_LIMIT:06o}")
    pointers = items[2:]
    if count != len(pointers):
        raise RunError(f"{path}: record list {name} says {count} records but names {len(pointers)}")
    listed = []
    for pointer in pointers:
        record = records.get(pointer[1:].strip()) if pointer.startswith("&") else None
        if record is None:
            raise RunError(f"{path}: record list {name} names {quoted(pointer)}, "
                           "which is no record of the file")
        listed.append(record)
    return name, entry, listed


def simulator_commands(records, start, start_mark, stop_mark):
    """Deposit every word, run the program between the two marks, then show whether the
    teleprinter was still printing a character, and quit."""
    lines = [f"deposit {record.start + 2 * k:o} {word:o}"
             for record in records for k, word in enumerate(record.words)]
    # The simulator comes up at priority 7, where a program that waits for its console's
    # interrupts would wait for ever; started from the console or by the absolute loader,
    # a program begins at priority 0.
    lines += ["deposit PSW 0", f"echo {start_mark}", f"go {start:o}", f"echo {stop_mark}",
              "examine TTO DONE", "examine TTO BUF", "quit"]
    return "\n".join(lines) + "\n"


class ConsoleOutput:
    """Passes the console output on as it comes, less the simulator's stop message.

    The simulator ends a run with a line end of its own, the message on one line and then
    (from the command file) the stop mark. What may still turn out to be those is held
    back, until more output shows otherwise or the simulator has been quiet for a moment."""

    def __init__(self, stop_mark, out):
        self.stop_line = b"\n" + stop_mark + b"\n"
        self.out = out
        self.pending = b""
        self.last = b""  # the last byte passed on
        self.stop_message = None
        self.after_stop = b""  # what the simulator says after the mark

    def feed(self, data):
        if self.stop_message is not None:
            self.after_stop += data
            return
        self.pending += data
        marked = self.pending.find(self.stop_line)
        if marked < 0:
            self.write(self.pending[:self.held_from()])
            return
        newline = self.pending.rfind(b"\n", 0, marked)
        message = self.pending[newline + 1:marked].decode("latin-1").strip()
        # "HALT instruction, PC: 001032 (ADD (R5)+,(R0))": the instruction in brackets is
        # the word after the stop, which only misleads.
        self.stop_message = re.sub(r"\s*\(.*\)$", "", message) or "no message"
        self.after_stop = self.pending[marked + len(self.stop_line):]
        self.write(self.pending[:max(newline, 0)])
        self.pending = b""

    def held_from(self):
        """Where the tail that may still be the simulator's stop message begins: a line end
        with nothing after it yet, or one followed by a whole line without a carriage
        return and the start of the mark. The simulator writes its lines whole."""
        last = self.pending.rfind(b"\n")
        starts = [0] if self.last == b"\n" else []  # the line end before was passed on
        starts += [position + 1 for position in (self.pending.rfind(b"\n", 0, max(last, 0)), last)
                   if position >= 0]
        for start in starts:
            if start > 0 and start == len(self.pending):
                return start - 1
            line, newline, rest = self.pending[start:].partition(b"\n")
            if newline and b"\r" not in line and self.stop_line[1:].startswith(rest):
                return start - 1 if start > 0 else 0
        return len(self.pending)

    def release(self):
        """Passes on what was held back: the simulator has been quiet, so it is the program's."""
        self.write(self.pending)

    def finish(self):
        """Passes on what was held back, and the character that the teleprinter was still
        printing when the program stopped, as a real one would have printed it."""
        self.release()
        done = re.search(rb"DONE:\s*([01])", self.after_stop)
        buffer = re.search(rb"BUF:\s*([0-7]+)", self.after_stop)
        if done and buffer and done.group(1) == b"0":
            character = int(buffer.group(1), 8) & 0o177
            if 0o40 <= character < 0o177 or character in SHOWN_CONTROLS:
                self.write(bytes([character]))

    def write(self, data):
        if data:
            self.out.write(data)
            self.out.flush()
            self.pending = self.pending[len(data):]
            self.last = data[-1:]


def read_some(terminal, timeout):
    """Bytes from the terminal, b"" after the timeout, None once the simulator has gone."""
    ready, _, _ = select.select([terminal], [], [], max(timeout, 0))
    if not ready:
        return b""
    try:
        return os.read(terminal, 65536) or None
    except OSError:
        return None  # Linux says EIO once no process holds the terminal


def said(output):
    """What the simulator said, to follow an error; nothing when it said nothing."""
    text = output.decode("latin-1").strip()
    return f"; it said:\n{text}" if text else ""


def refused_commands(setup):
    """The simulator's complaints about the command file: it shows a failed command after
    the file's name and "> ", followed by its error."""
    lines = setup.decode("latin-1").splitlines()
    failed = [k for k, line in enumerate(lines) if line.startswith(COMMAND_FILE + "> ")]
    return "\n".join(lines[failed[0]:]) if failed else ""


def watch(process, terminal, start_mark, console, seconds, simulator):
    """Follows the simulator's output until it quits; returns whether it was stopped at
    the time limit."""
    setup = b""
    started = False
    asked_to_stop = False
    deadline = time.monotonic() + SETUP_SECONDS
    while True:
        now = time.monotonic()
        if now >= deadline:
            if not started:
                raise RunError(f"{simulator} did not take its commands in {SETUP_SECONDS} s"
                               + said(setup))
            if asked_to_stop or console.stop_message is not None:
                return asked_to_stop  # it does not quit: ended by the caller
            asked_to_stop = True
            process.send_signal(signal.SIGINT)  # the simulator stops the program, as on Ctrl-C
            deadline = now + STOP_SECONDS
        data = read_some(terminal, min(deadline - now, QUIET_SECONDS))
        if data is None:
            if not started:
                raise RunError(f"{simulator} ended (status {process.wait()}) before the program "
                               "started" + said(setup))
            return asked_to_stop
        if not started:
            setup += data
            marked = setup.find(start_mark + b"\n")
            if marked < 0:
                continue
            refused = refused_commands(setup[:marked])
            if refused:
                raise RunError(f"{simulator} refused the program:\n{refused}")
            started = True
            deadline = time.monotonic() + seconds
            data = setup[marked + len(start_mark) + 1:]
        if not data:
            console.release()
            continue
        stopped_before = console.stop_message is not None
        console.feed(data)
        if console.stop_message is not None and not stopped_before:
            deadline = min(deadline, time.monotonic() + STOP_SECONDS)


def run_simulator(simulator, records, start, seconds, signals):
    """Runs the program in the simulator; returns the exit status of this script."""
    # Marks that no program prints, around the run in the simulator's output.
    start_mark = f"{PROGRAM}-start-{secrets.token_hex(8)}".encode()
    stop_mark = f"{PROGRAM}-stop-{secrets.token_hex(8)}".encode()
    console = ConsoleOutput(stop_mark, sys.stdout.buffer)
    commands = simulator_commands(records, start, start_mark.decode(), stop_mark.decode())
    try:
        status, at_time_limit = simulate(simulator, commands, start_mark, console, seconds, signals)
    except Stopped:
        # The program's line ends before the script's message; after Ctrl-C, the message
        # begins a line of its own anyway.
        if signals.received != signal.SIGINT:
            with contextlib.suppress(OSError):  # a closed terminal takes no more
                end_line(console)
        raise
    with signals.interruptible():
        return report(console, status, at_time_limit, seconds, simulator)


def simulate(simulator, commands, start_mark, console, seconds, signals):
    """Runs the simulator on the commands in a temporary folder; returns its exit status
    and whether it was stopped at the time limit. However the run ends, the simulator is
    stopped, with its whole process group, and the folder removed."""
    with tempfile.TemporaryDirectory(prefix=PROGRAM + "-") as folder:
        with open(os.path.join(folder, COMMAND_FILE), "w", encoding="ascii") as file:
            file.write(commands)
        # On a terminal the simulator writes its messages a line at a time, in order with
        # the program's output; raw, so that line ends pass unchanged. In a folder of its
        # own, so that it reads no start-up file of the user's.
        terminal, simulator_side = pty.openpty()
        tty.setraw(simulator_side)
        try:
            process = subprocess.Popen([simulator, COMMAND_FILE], cwd=folder, stdin=subprocess.DEVNULL,
                                       stdout=simulator_side, stderr=simulator_side,
                                       start_new_session=True)
        except OSError as error:
            os.close(terminal)
            raise RunError(f"cannot start {simulator}: {error.strerror}") from None
        finally:
            os.close(simulator_side)
        try:
            with signals.interruptible():
                at_time_limit = watch(process, terminal, start_mark, console, seconds, simulator)
        finally:
            # The simulator leads a session and a process group of its own, which no
            # signal to this script reaches. Until it is waited for, its number names no
            # other group.
            if process.returncode is None:
                with contextlib.suppress(ProcessLookupError):
                    os.killpg(process.pid, signal.SIGKILL)
            status = process.wait()
            os.close(terminal)
    return status, at_time_limit


def end_line(console):
    if console.last not in (b"", b"\n"):
        print(file=sys.stderr)  # the program left its line unfinished


def report(console, status, at_time_limit, seconds, simulator):
    """Shows the rest of the console output and how the run ended; returns the exit status."""
    console.finish()
    end_line(console)
    message = console.stop_message
    if message is None and not at_time_limit:
        print(f"{PROGRAM}: {simulator} ended (status {status}) while the program ran", file=sys.stderr)
        return 1
    if at_time_limit and (message is None or message.startswith("Simulation stopped")):
        where = f", {message.split(', ', 1)[-1]}" if message else ""
        print(f"{PROGRAM}: stopped at the time limit of {seconds:g} s{where}", file=sys.stderr)
    else:
        print(f"{PROGRAM}: the simulator stopped the program: {message}", file=sys.stderr)
    return 0


def plural(count, noun):
    return f"{count} {noun}" if count == 1 else f"{count} {noun}s"


def octal_address(text):
    try:
        value = int(text, 8)
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text!r} is not an octal address") from None
    if not 0 <= value <= WORD_LIMIT or value % 2:
        raise argparse.ArgumentTypeError(f"{text} is not an even address from 0 to {WORD_LIMIT:06o}")
    return value


def time_limit(text):
    try:
        value = float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text!r} is not a number of seconds") from None
    if not 0 < value <= 86400:
        raise argparse.ArgumentTypeError(f"{text} is not above 0 and at most 86400")
    return value


def parse_arguments():
    parser = argparse.ArgumentParser(
        prog=PROGRAM,
        description="Run the program of a C file that recmint wrote in SIMH's PDP-11 simulator "
                    "and show its console output.")
    parser.add_argument("file", help="the C file that recmint wrote")
    parser.add_argument("--seconds", type=time_limit, default=5.0,
                        help="stop the program after this many seconds (default 5)")
    parser.add_argument("--start", type=octal_address, metavar="ADDRESS",
                        help="start at this octal address instead of the record list's entry address")
    parser.add_argument("--simh", default="pdp11", metavar="PROGRAM",
                        help="the simulator to run (default pdp11)")
    return parser.parse_args()


def start_program(arguments, signals):
    """Reads the file, finds the simulator and runs the program; returns the exit status."""
    with signals.interruptible():
        name, entry, records = read_program(arguments.file)
        start = arguments.start
        if start is None:
            if entry % 2:
                raise RunError(f"{arguments.file}: record list {name} has no entry address "
                               f"(it holds {entry:06o}, an odd value), so the program cannot be "
                               "started; give an address with --start")
            start = entry
        simulator = shutil.which(arguments.simh)
        if simulator is None:
            raise RunError(f"cannot find the simulator {arguments.simh}: install Debian's simh "
                           "(apt-get install simh), or name it with --simh")
        words = sum(len(record.words) for record in records)
        print(f"{PROGRAM}: {plural(words, 'word')} in {plural(len(records), 'record')}, "
              f"starting at {start:06o}", file=sys.stderr)
    return run_simulator(simulator, records, start, arguments.seconds, signals)


def main():
    signals = StopSignals()
    arguments = parse_arguments()
    try:
        status = start_program(arguments, signals)
    except RunError as error:
        print(f"{PROGRAM}: {error}", file=sys.stderr)
        status = 1
    except Stopped:
        status = None
    except BrokenPipeError:
        # Standard output was closed, as by `| head`: the rest of the output goes nowhere.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        status = 1
    if signals.received is None:
        return status
    # A stop signal ends the script as it asks, even one that came during the clean-up.
    name = signal.Signals(signals.received).name
    with contextlib.suppress(OSError):  # a closed terminal takes no message
        # After Ctrl-C the terminal has echoed ^C on the line.
        print(f"{chr(10) if name == 'SIGINT' else ''}{PROGRAM}: stopped by {name}", file=sys.stderr)
    return 128 + signals.received


if __name__ == "__main__":
    sys.exit(main())
