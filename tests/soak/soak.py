#!/usr/bin/python3
"""A long run of the real program on a virtual desktop.

Chooses a mood every second while swapping the picture files between good, broken and missing
ones, and watches the clock line through assistive technology the whole time. Prints the
resident memory after warm-up and at the end, the seconds the clock skipped or showed twice,
and the error boxes shown against the loads that had to fail. Exits 1 when a target is missed:
memory growth of 1 MiB or more, any skipped or repeated second, or error boxes that do not
match the broken loads one to one.

    tests/e2e/run-under-x /usr/bin/python3 tests/soak/soak.py build/porukari [minutes]

Run it inside an X session with a window manager and the accessibility bus (run-under-x
provides both). SOAK_MINUTES overrides the length (default 30).
"""
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

CLOCK = re.compile(r"^(\d{1,2}):(\d{2}):(\d{2}) (am|pm)$")
# The file each menu item loads, top to bottom.
MOOD_FILES = ["2.bmp", "3.bmp", "1.bmp", "4.bmp", "5.bmp", "6.bmp"]
BROKEN = b"BM" + b"\0" * 12 + b"\x6c\0\0\0" + b"\0" * 100  # a 108-byte header, refused


def sampler(pid):
    """Prints 'wall-clock-time text' whenever the clock line's text changes, and a heartbeat
    line every second so that the reader knows the sampling was not stalled."""
    import pyatspi

    def clock_label():
        for app in pyatspi.Registry.getDesktop(0):
            if app is None:
                continue
            try:
                if app.get_process_id() != pid:
                    continue
            except Exception:
                continue
            stack = [app]
            while stack:
                node = stack.pop()
                try:
                    if node.getRole() == pyatspi.ROLE_LABEL and CLOCK.match(node.name or ""):
                        return node
                    stack.extend(c for c in node if c is not None)
                except Exception:
                    pass
        return None

    label, last, beat = None, None, 0.0
    while True:
        now = time.time()
        try:
            if label is None:
                label = clock_label()
            text = label.name if label is not None else None
        except Exception:
            label, text = None, None
        if text and text != last:
            print(f"{now:.3f} {text}", flush=True)
            last = text
        if now - beat >= 1.0:
            print(f"{now:.3f} -", flush=True)
            beat = now
        time.sleep(0.05)


def seconds_of(text):
    h, m, s, marker = CLOCK.match(text).groups()
    hour = int(h) % 12 + (12 if marker == "pm" else 0)
    return hour * 3600 + int(m) * 60 + int(s)


def check_clock(lines):
    """Counts skipped and repeated seconds in the sampler's lines, over stretches where the
    sampling kept up (beats less than a second apart)."""
    skipped = repeated = observed = 0
    last_text, last_time = None, None
    for line in lines:
        stamp, _, text = line.partition(" ")
        t = float(stamp)
        stalled = last_time is not None and t - last_time > 0.9
        last_time = t
        if text == "-":
            continue
        if last_text is not None and not stalled:
            step = (seconds_of(text) - seconds_of(last_text)) % 86400
            observed += 1
            if step == 0 or step > 43200:
                repeated += 1
            elif step > 1:
                skipped += step - 1
        last_text = text
    return observed, skipped, repeated


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.split()


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "--sample":
        sampler(int(sys.argv[2]))
        return 0
    program = os.path.abspath(sys.argv[1])
    minutes = float(os.environ.get("SOAK_MINUTES", sys.argv[2] if len(sys.argv) > 2 else 30))
    pictures = os.environ.get("SOAK_PICTURES") or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "pictures")
    work = tempfile.mkdtemp(prefix="porukari-soak.")
    good = {}
    for name in MOOD_FILES:
        with open(os.path.join(pictures, name), "rb") as f:
            good[name] = f.read()
        shutil.copy(os.path.join(pictures, name), work)
    env = dict(os.environ, XDG_CONFIG_HOME=work, XDG_CONFIG_DIRS=work)  # default settings
    if os.environ.get("SOAK_PROGRAM_ENV"):  # e.g. "QT_ACCESSIBILITY=0", to tell costs apart
        env.update(kv.split("=", 1) for kv in os.environ["SOAK_PROGRAM_ENV"].split())

    proc = subprocess.Popen([program], cwd=work, env=env)
    window = None
    for _ in range(100):
        found = xdotool("search", "--onlyvisible", "--name", "^ポルカリ$")
        if found:
            window = found[0]
            break
        time.sleep(0.1)
    if window is None:
        print("soak: the window never showed", file=sys.stderr)
        return 1
    title = subprocess.run(["xprop", "-id", window, "-notype", "WM_ICON_NAME"], capture_output=True,
                           text=True).stdout.split("=", 1)[1].strip().strip('"')
    sample = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--sample", str(proc.pid)],
                              stdout=subprocess.PIPE, text=True)

    random.seed(20261220)
    start = time.time()
    warm_up = min(60.0, minutes * 60 / 5)
    rss_start = None
    broken_loads = boxes = 0
    mood = 0
    next_report = start + 60
    while time.time() - start < minutes * 60:
        if rss_start is None and time.time() - start >= warm_up:
            rss_start = rss_kib(proc.pid)
        if time.time() >= next_report:
            # The course of memory over the run tells a leak (steady growth) from settling.
            print(f"soak: {round((time.time() - start) / 60)} min, resident {rss_kib(proc.pid)} KiB,"
                  f" {broken_loads} broken loads, {boxes} error boxes", flush=True)
            next_report += 60
        tick = time.time()
        name = MOOD_FILES[mood]
        state = random.choice(["good", "good", "broken", "missing"])
        path = os.path.join(work, name)
        if state == "good":
            with open(path, "wb") as f:
                f.write(good[name])
        elif state == "broken":
            with open(path, "wb") as f:
                f.write(BROKEN)
        elif os.path.exists(path):
            os.remove(path)
        broken_loads += state != "good"

        geometry = dict(kv.split("=") for kv in xdotool("getwindowgeometry", "--shell", window))
        x, y = int(geometry["X"]) + 200, int(geometry["Y"]) + 30
        xdotool("mousemove", str(x), str(y), "click", "3")
        time.sleep(0.15)
        xdotool("key", *(["Down"] * (mood + 1)), "Return")
        # An error box, if any, shows at once: wait for it briefly and dismiss it with Enter.
        deadline = time.time() + (1.0 if state != "good" else 0.3)
        while time.time() < deadline:
            shown = [w for w in xdotool("search", "--onlyvisible", "--name", "^" + re.escape(title) + "$")
                     if w != window]
            if shown:
                boxes += len(shown)
                # The modal box has the keyboard focus, as it has for a user.
                xdotool("key", "Return")
                # The next command can only come once the modal box has gone.
                gone_by = time.time() + 2.0
                while time.time() < gone_by and any(
                        w in xdotool("search", "--onlyvisible", "--name", "^" + re.escape(title) + "$") for w in shown):
                    time.sleep(0.05)
                break
            time.sleep(0.05)
        if os.environ.get("SOAK_DEBUG"):
            print(f"soak: mood {mood + 1} {name} {state} boxes {boxes}", file=sys.stderr)
        mood = (mood + 1) % len(MOOD_FILES)
        time.sleep(max(0.0, 1.0 - (time.time() - tick)))

    rss_end = rss_kib(proc.pid)
    if rss_start is None:
        rss_start = rss_end
    sample.send_signal(signal.SIGTERM)
    lines = sample.communicate()[0].splitlines()
    proc.send_signal(signal.SIGTERM)
    proc.wait(10)
    shutil.rmtree(work, ignore_errors=True)

    observed, skipped, repeated = check_clock(lines)
    growth = rss_end - rss_start
    print(f"soak: {minutes:g} min, {observed} second changes watched")
    print(f"resident memory after warm-up {rss_start} KiB, at the end {rss_end} KiB, growth {growth} KiB"
          f" (target < 1024)")
    print(f"skipped seconds {skipped}, repeated seconds {repeated} (target 0 and 0)")
    print(f"error boxes {boxes} for {broken_loads} broken or missing pictures (target equal)")
    ok = growth < 1024 and skipped == 0 and repeated == 0 and boxes == broken_loads and observed > 0
    print("soak: PASS" if ok else "soak: FAIL")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
