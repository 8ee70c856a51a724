#!/usr/bin/env python3
"""Stops run_in_simh.py with each of SIGTERM, SIGHUP and SIGINT while the program it
runs waits for ever, and checks that the script stopped the simulator it started,
removed its temporary folder and exited by itself with 128 + the signal's number.

    stop_by_signal.py SCRIPT PROGRAM.c TMPDIR

TMPDIR must be an empty folder: the script makes its temporary folder there. The time
limits only stop a run that hangs; no verdict depends on how long a step took."""

import os
import select
import signal
import subprocess
import sys
import time

HANG_SECONDS = 120
STOP_SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)


def children(parent):
    """The processes whose parent is PARENT, with their start times, which tell a process
    from a later one that gets its number."""
    found = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            stat = process_stat(int(entry))
            if stat and int(stat[1]) == parent:
                found[int(entry)] = (stat[0], stat[19])
    return found


def process_stat(pid):
    """The fields of /proc/PID/stat after the process's state, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat", encoding="latin-1") as file:
            text = file.read()
    except OSError:
        return None
    return text[text.rindex(")") + 2:].split()


def read_until(stream, wanted):
    """What the script prints, up to and with WANTED; less if it ends or hangs first."""
    seen = b""
    deadline = time.monotonic() + HANG_SECONDS
    while wanted not in seen:
        ready, _, _ = select.select([stream], [], [], max(deadline - time.monotonic(), 0))
        data = os.read(stream.fileno(), 4096) if ready else b""
        if not data:
            break
        seen += data
    return seen


def stop_with(number, script, program, folder):
    """The faults found when SIGNAL stops the script's run of PROGRAM."""
    script_run = subprocess.Popen([sys.executable, script, "--seconds", "3600", program],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  env=dict(os.environ, TMPDIR=folder))
    faults = []
    try:
        printed = read_until(script_run.stdout, b"> ")
        if not printed.endswith(b"Hi\r\n> "):
            return [f"the program did not run: it printed {printed!r}"]
        simulators = {pid: started for pid, (state, started) in children(script_run.pid).items()}
        if not simulators or not os.listdir(folder):
            return ["no simulator or no temporary folder to look for"]
        script_run.send_signal(number)
        try:
            status = script_run.wait(HANG_SECONDS)
        except subprocess.TimeoutExpired:
            return ["the script did not end"]
        said = script_run.stderr.read().decode("latin-1")
        if status != 128 + number:
            faults.append(f"status {status}, not {128 + number} (a negative one is the "
                          f"signal's number: the script was killed); it said:\n{said}")
        if f"stopped by {signal.Signals(number).name}" not in said:
            faults.append(f"it did not say it was stopped; it said:\n{said}")
        for pid, started in simulators.items():
            stat = process_stat(pid)
            if stat and stat[19] == started and stat[0] != "Z":
                faults.append(f"the simulator {pid} still runs")
                os.kill(pid, signal.SIGKILL)
        if os.listdir(folder):
            faults.append(f"left behind: {os.listdir(folder)}")
        return faults
    finally:
        if script_run.poll() is None:
            script_run.kill()
            script_run.wait()
        script_run.stdout.close()
        script_run.stderr.close()


def main():
    script, program, folder = sys.argv[1:]
    # A shell starts a background job with SIGINT ignored, and the script leaves ignored
    # what it finds ignored: each signal must reach it here.
    for number in STOP_SIGNALS:
        if signal.getsignal(number) is signal.SIG_IGN:
            signal.signal(number, signal.SIG_DFL)
    failed = False
    for number in STOP_SIGNALS:
        for fault in stop_with(number, script, program, folder):
            print(f"FAIL: {signal.Signals(number).name}: {fault}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
