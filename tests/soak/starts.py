#!/usr/bin/python3
"""Starts the real program many times in a row under load and checks that every start shows
its window.

Busy loops run on every processor for the whole run (started here and ended here, by pid).
Each start waits for the main window to map, closes it through the window manager as a user
does and waits for the program to end. What each start printed and its exit status are kept;
where no window showed within STARTS_WINDOW_SECONDS, gdb writes a backtrace of every thread of
the program before it is ended. At the end one summary line:

    starts: <n> starts, <windows> windows seen, <clean> ended with 0, <missing> without a window, <bad> other endings

Exits 1 when any start showed no window or did not end with exit code 0 after its close.

    tests/e2e/run-under-x /usr/bin/python3 tests/soak/starts.py build/porukari    (or make starts)

Settings, from the environment:
  STARTS                 how many starts (default 1000)
  STARTS_WINDOW_SECONDS  how long a start may take to show its window (default 10)
  STARTS_LOAD            busy loops beside it (default: one per processor; 0 for none)
  STARTS_KEEP            where the record is kept (default a new /tmp/porukari-starts.XXXXXX):
                         starts.tsv (one row a start), and for each start that printed
                         anything or went wrong its output, and its backtrace where one was taken
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import e2e  # noqa: E402


def setting(name, default):
    value = os.environ.get(name, "")
    return int(value) if value else default


def window_of(pid):
    """The id of the program's mapped main window, or None."""
    found = e2e.find_windows(name="^%s$" % re.escape(e2e.CAPTION), pid=pid)
    return found[0] if found else None


def backtrace(pid, path):
    """Every thread's stack of the running program, into path."""
    with open(path, "w") as f:
        subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx", "-ex", "set pagination off",
                        "-ex", "info threads", "-ex", "thread apply all bt"],
                       stdout=f, stderr=subprocess.STDOUT, timeout=120)


def start_load(count):
    """Busy loops, one a processor, at the same priority as the program."""
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(count)]


def end_load(loops):
    for p in loops:
        if p.poll() is None:
            os.kill(p.pid, signal.SIGKILL)
        p.wait()


def one_start(program, n, keep, env, run_dir, window_seconds):
    """Starts the program once; the row of starts.tsv for it."""
    out_path = os.path.join(keep, "start-%04d.out" % n)
    started = time.monotonic()
    with open(out_path, "w") as out:
        p = subprocess.Popen([program], cwd=run_dir, env=env, stdout=out, stderr=subprocess.STDOUT)
    window, ended_early = None, False
    while window is None and time.monotonic() - started < window_seconds:
        if p.poll() is not None:
            ended_early = True
            break
        window = window_of(p.pid)
        if window is None:
            time.sleep(0.02)
    shown = time.monotonic() - started
    verdict = "window"
    if window is not None:
        subprocess.run(["wmctrl", "-i", "-c", str(window)], stderr=subprocess.DEVNULL)
        try:
            rc = p.wait(10)
        except subprocess.TimeoutExpired:
            verdict = "no exit after close"
            backtrace(p.pid, os.path.join(keep, "start-%04d.bt" % n))
            p.kill()
            rc = p.wait()
    elif ended_early:
        verdict = "ended before a window"
        rc = p.returncode
    else:
        verdict = "no window"
        backtrace(p.pid, os.path.join(keep, "start-%04d.bt" % n))
        p.kill()
        rc = p.wait()
    if os.path.getsize(out_path) == 0 and verdict == "window" and rc == 0:
        os.remove(out_path)
    return "%d\t%s\t%.3f\t%s" % (n, verdict, shown, rc)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: starts.py PORUKARI")
    program = os.path.abspath(sys.argv[1])
    starts = setting("STARTS", 1000)
    window_seconds = setting("STARTS_WINDOW_SECONDS", 10)
    keep = os.environ.get("STARTS_KEEP") or tempfile.mkdtemp(prefix="porukari-starts.")
    os.makedirs(keep, exist_ok=True)
    # The program's own directory with its pictures, and no settings (all defaults), as the
    # end-to-end tests start it.
    e2e.copy_pictures()
    run_dir = e2e.RUN
    env = dict(os.environ, XDG_CONFIG_HOME=e2e.CONFIG, XDG_CONFIG_DIRS=e2e.NO_SYSTEM_CONFIG)

    loops = start_load(setting("STARTS_LOAD", os.cpu_count() or 1))
    counts = {}
    try:
        with open(os.path.join(keep, "starts.tsv"), "w") as table:
            table.write("start\tverdict\tseconds\texit\n")
            for n in range(1, starts + 1):
                row = one_start(program, n, keep, env, run_dir, window_seconds)
                table.write(row + "\n")
                table.flush()
                _, verdict, _, rc = row.split("\t")
                key = "clean" if verdict == "window" and rc == "0" else verdict
                counts[key] = counts.get(key, 0) + 1
                if key != "clean":
                    print("starts: start %d: %s, exit %s (%s)" % (n, verdict, rc, keep), flush=True)
                elif n % 100 == 0:
                    print("starts: %d so far, %s" % (n, counts), flush=True)
    finally:
        end_load(loops)
    windows = counts.get("clean", 0) + counts.get("window", 0) + counts.get("no exit after close", 0)
    missing = counts.get("no window", 0) + counts.get("ended before a window", 0)
    bad = starts - counts.get("clean", 0) - missing
    print("starts: %d starts, %d windows seen, %d ended with 0, %d without a window, %d other endings; record in %s"
          % (starts, windows, counts.get("clean", 0), missing, bad, keep))
    sys.exit(1 if missing or bad else 0)


if __name__ == "__main__":
    main()
