#!/usr/bin/python3
"""A long run of the real program on a virtual desktop.

Chooses a mood every few seconds while swapping the picture files between good, broken,
missing and empty (zero-byte) ones, closes every error box, and checks the date line at every
midnight: it shows the new day in the style of the mood whose date it showed (or stays the
break notice after ルン♪), in red on a Sunday for the moods that mark Sundays and in black
otherwise, with the era of the new day; and the title keeps the greeting of the day the program
started. Prints, once a minute, the faked time, resident memory and the counts so far, and at
the end one summary line:

    soak: <minutes> min, <days> days, <midnights> midnights checked, <wrong> wrong date lines,
    <boxes> boxes for <failed> failed loads, RSS growth <KiB> KiB after warm-up

Exits 1 when a target is missed: any wrong date line or title, error boxes that do not match
the failed loads one to one, resident memory growing by SOAK_RSS_LIMIT_KIB or more after the
warm-up, or (real clock, reader on) a second that the clock skipped or showed twice.

    tests/e2e/run-under-x /usr/bin/python3 tests/soak/soak.py build/porukari

Run it inside an X session with a window manager and the accessibility bus (run-under-x
provides both). Settings, from the environment:
  SOAK_MINUTES         length of the run (default 30)
  SOAK_SPEED=K         the program's wall clock runs K times faster than real time (libfaketime,
                       monotonic time stays real); needs SOAK_REALWAITS. Default 1, the real clock.
  SOAK_REALWAITS       the preload that keeps the program's waits in real time under libfaketime
  SOAK_START           the faked local time the program starts at (default 1988-12-20 10:00:00:
                       a month over New Year 昭和 64 and the first day of 平成, 1989-01-08)
  SOAK_READER=0        no accessibility reader at all: the date line's text is not read, only its
                       colour (from the screen) and the title; memory is then the program's own
  SOAK_MOOD_SECONDS    seconds between moods (default 3)
  SOAK_WARMUP_MINUTES  memory growth counts from here (default 10, or a fifth of a shorter run)
  SOAK_RSS_LIMIT_KIB   allowed growth after the warm-up (default 256)
  SOAK_PROGRAM_ENV     extra VAR=value words for the program, e.g. "QT_ACCESSIBILITY=0"
  SOAK_PICTURES        where the good pictures lie (default pictures/)
  SOAK_DEBUG=1         one line per command on stderr
"""
import datetime
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

FAKETIME_LIB = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
CLOCK = re.compile(r"^(\d{1,2}):(\d{2}):(\d{2}) (am|pm)$")

# The menu's moods, top to bottom: the file each loads, and whether Sundays show red.
MOOD_FILES = ["2.bmp", "3.bmp", "1.bmp", "4.bmp", "5.bmp", "6.bmp"]
RED_ON_SUNDAY = [True, True, True, True, False]
BREAK = 5  # ルン♪: the break notice in red
BREAK_NOTICE = " 休憩中。"

SHORT_DAYS = "日月火水木金土"  # from Sunday
LONG_DAYS = [d + "曜日" for d in SHORT_DAYS]
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
ERAS = [("令和", datetime.date(2019, 5, 1)), ("平成", datetime.date(1989, 1, 8)),
        ("昭和", datetime.date(1926, 12, 25)), ("大正", datetime.date(1912, 7, 30)),
        ("明治", datetime.date(1868, 1, 1))]

# Pictures that must fail to load: a 108-byte information header, and no "BM" at all.
BROKEN = [b"BM" + b"\0" * 12 + b"\x6c\0\0\0" + b"\0" * 100, b"GIF89a" + b"\0" * 40]
# What a mood's picture file is made before the command, with its weight.
STATES = ["good"] * 3 + ["broken", "missing", "empty"]


def sunday_index(day):
    return (day.weekday() + 1) % 7


def date_line(mood, day):
    """The date line a date mood writes for a day, with every regional setting at its default."""
    if mood == 0:
        return f"{day.month:02d}/{day.day:02d} ({SHORT_DAYS[sunday_index(day)]})"
    if mood == 1:
        return f"{day.month}/{day.day}/{day.year % 100:02d}"
    if mood == 2:
        return f" {MONTHS[day.month - 1]}  {day.day}"
    if mood == 3:
        return "  " + LONG_DAYS[sunday_index(day)]
    name, first = next((n, f) for n, f in ERAS if f <= day)
    return f"{name} {day.year - first.year + 1:02d}年"


def line_colour(mood, day):
    return "red" if RED_ON_SUNDAY[mood] and sunday_index(day) == 0 else "black"


class DateLine:
    """What the date line must show: the mood whose date it shows (None before the first mood,
    BREAK after ルン♪), its text and its colour."""

    def __init__(self):
        self.mood, self.text, self.colour = None, "", "black"

    def command(self, mood, failed, day):
        if mood == BREAK:
            self.mood, self.text, self.colour = BREAK, BREAK_NOTICE, "red"
            return
        # The colour comes first; a failed load leaves the old text (and its mood).
        self.colour = line_colour(mood, day)
        if not failed:
            self.mood, self.text = mood, date_line(mood, day)

    def midnight(self, day):
        if self.mood is not None and self.mood != BREAK:
            self.text, self.colour = date_line(self.mood, day), line_colour(self.mood, day)


class Reader:
    """The accessibility reader: the main window's date line and clock line over AT-SPI."""

    def __init__(self, pid):
        import pyatspi
        self.pyatspi, self.pid, self.labels = pyatspi, pid, None

    def _find(self):
        pyatspi = self.pyatspi
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is None or app.get_process_id() != self.pid:
                    continue
            except Exception:
                continue
            found, stack = [], [app]
            while stack:
                node = stack.pop()
                try:
                    if node.getRoleName() in ("alert", "dialog"):
                        continue  # an error box's label is not the main window's
                    if node.getRole() == pyatspi.ROLE_LABEL:
                        found.append(node)
                    stack.extend(c for c in node if c is not None)
                except Exception:
                    pass
            if len(found) == 2:
                # The date line lies above the clock line.
                return sorted(found, key=lambda n: n.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y)
        return None

    def lines(self):
        """(date line, clock line), or None when they cannot be read."""
        for _ in range(2):
            try:
                if self.labels is None:
                    self.labels = self._find()
                if self.labels is not None:
                    return self.labels[0].name or "", self.labels[1].name or ""
            except Exception:
                pass
            self.labels = None
        return None


def sampler(pid):
    """Prints 'wall-clock-time text' whenever the clock line's text changes, and a heartbeat
    line every second so that the reader knows the sampling was not stalled."""
    reader, last, beat = Reader(pid), None, 0.0
    while True:
        now = time.time()
        read = reader.lines()
        text = read[1] if read and CLOCK.match(read[1]) else None
        if text and text != last:
            print(f"{now:.3f} {text}", flush=True)
            last = text
        if now - beat >= 1.0:
            print(f"{now:.3f} -", flush=True)
            beat = now
        time.sleep(0.25)  # four looks a second still see every second change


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
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.split()


def icon_name(window):
    out = subprocess.run(["xprop", "-id", window, "-notype", "WM_ICON_NAME"], capture_output=True,
                         text=True).stdout
    return out.split("=", 1)[1].strip().strip('"') if "=" in out else ""


def screen_colour(window):
    """The colour of the date line's text on the screen, as the end-to-end tests tell it: the
    date line's area at 144, 12 of the client area, 200 x 48."""
    raw = subprocess.run(["import", "-window", window, "-crop", "200x48+144+12", "+repage", "-depth", "8",
                          "rgb:-"], capture_output=True).stdout
    red = coloured = dark = 0
    for i in range(0, len(raw) - 2, 3):
        r, g, b = raw[i], raw[i + 1], raw[i + 2]
        if r >= 180 and g <= 70 and b <= 70:
            red += 1
        elif max(r, g, b) - min(r, g, b) >= 60:
            coloured += 1
        elif max(r, g, b) <= 100:
            dark += 1
    if red >= 20 and dark == 0:
        return "red"
    if dark >= 20 and red + coloured == 0:
        return "black"
    if red + coloured + dark == 0:
        return "white"
    return f"mixed ({red} red, {coloured} coloured, {dark} dark)"


class Clock:
    """The program's faked wall clock, as seen from here: it started at `start` when the
    program did, and runs `speed` times faster than real time."""

    def __init__(self, speed, start):
        self.speed, self.start, self.launched = speed, start, None

    def launch(self):
        self.launched = time.time()

    def now(self, real=None):
        real = time.time() if real is None else real
        if self.speed == 1 and self.start is None:
            return datetime.datetime.fromtimestamp(real)
        return self.start + datetime.timedelta(seconds=(real - self.launched) * self.speed)

    def real_at(self, fake):
        if self.speed == 1 and self.start is None:
            return fake.timestamp()
        return self.launched + (fake - self.start).total_seconds() / self.speed

    def next_midnight(self, real=None):
        day = self.now(real).date() + datetime.timedelta(days=1)
        return datetime.datetime.combine(day, datetime.time())


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "--sample":
        sampler(int(sys.argv[2]))
        return 0
    program = os.path.abspath(sys.argv[1])
    minutes = float(os.environ.get("SOAK_MINUTES", 30))
    speed = float(os.environ.get("SOAK_SPEED", 1))
    speed = int(speed) if speed == int(speed) else speed
    reader_on = os.environ.get("SOAK_READER", "1") != "0"
    mood_seconds = float(os.environ.get("SOAK_MOOD_SECONDS", 3))
    warm_up = 60 * float(os.environ.get("SOAK_WARMUP_MINUTES", 10 if minutes >= 30 else minutes / 5))
    rss_limit = int(os.environ.get("SOAK_RSS_LIMIT_KIB", 256))
    start = None
    if speed != 1 or os.environ.get("SOAK_START"):
        start = datetime.datetime.strptime(os.environ.get("SOAK_START", "1988-12-20 10:00:00"), "%Y-%m-%d %H:%M:%S")
    clock = Clock(speed, start)

    pictures = os.environ.get("SOAK_PICTURES") or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "pictures")
    work = tempfile.mkdtemp(prefix="porukari-soak.")
    good = {}
    for name in MOOD_FILES:
        with open(os.path.join(pictures, name), "rb") as f:
            good[name] = f.read()
        shutil.copy(os.path.join(pictures, name), work)
    env = dict(os.environ, XDG_CONFIG_HOME=work, XDG_CONFIG_DIRS=work)  # default settings
    if start is not None:
        preload = [FAKETIME_LIB]
        if speed != 1:
            realwaits = os.environ.get("SOAK_REALWAITS", "")
            if not os.path.exists(realwaits):
                print(f"soak: SOAK_SPEED needs SOAK_REALWAITS, the preload that keeps waits real (got '{realwaits}')",
                      file=sys.stderr)
                return 2
            preload.insert(0, realwaits)
        env.update(LD_PRELOAD=" ".join(preload), FAKETIME=f"@{start:%Y-%m-%d %H:%M:%S} x{speed}",
                   DONT_FAKE_MONOTONIC="1", NO_FAKE_STAT="1")
    if os.environ.get("SOAK_PROGRAM_ENV"):  # e.g. "QT_ACCESSIBILITY=0", to tell costs apart
        env.update(kv.split("=", 1) for kv in os.environ["SOAK_PROGRAM_ENV"].split())

    clock.launch()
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
    title = icon_name(window)
    first_day = clock.now().date()
    reader = Reader(proc.pid) if reader_on else None
    sample = None
    if reader_on and start is None:
        sample = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--sample", str(proc.pid)],
                                  stdout=subprocess.PIPE, text=True)
    print(f"soak: {minutes:g} min at {speed}x from {clock.now():%Y-%m-%d %H:%M:%S}, a mood every {mood_seconds:g} s,"
          f" accessibility reader {'on' if reader_on else 'off'}, title {title}", flush=True)

    random.seed(20261220)
    date = DateLine()
    failed_loads = boxes = midnights = wrong = 0
    faults = []
    rss_start = None
    began = time.time()
    next_report = began + 60
    next_command = began + 1.0
    box_name = "^" + re.escape(title) + "$"
    geometry = dict(kv.split("=") for kv in xdotool("getwindowgeometry", "--shell", window))
    menu_x, menu_y = int(geometry["X"]) + 200, int(geometry["Y"]) + 30
    # A command takes at most this long; none starts so close before midnight.
    command_span = 3.0
    midnight_settle = 1.5  # real seconds after midnight for the first tick of the new day

    def open_menu():
        """Presses the right button over the window until the menu shows (twice at most)."""
        for _ in range(2):
            xdotool("mousemove", str(menu_x), str(menu_y), "click", "3")
            deadline = time.time() + 2.0
            while time.time() < deadline:
                if any(w != window for w in xdotool("search", "--onlyvisible", "--pid", str(proc.pid))):
                    time.sleep(0.05)  # the menu takes the keyboard as it maps
                    return True
                time.sleep(0.03)
        return False

    def wrong_line(what):
        nonlocal wrong
        wrong += 1
        faults.append(what)
        print(f"soak: WRONG {what}", flush=True)

    def check_midnight(day):
        """The date line of the new day, once its first tick has come."""
        nonlocal midnights
        date.midnight(day)
        midnights += 1
        got = None
        if reader is not None:
            deadline = time.time() + 3.0
            while True:
                read = reader.lines()
                got = read[0] if read else None
                if got == date.text or time.time() > deadline:
                    break
                time.sleep(0.1)
            if got != date.text:
                wrong_line(f"{day} {day:%a}: date line '{got}', want '{date.text}'")
                return
            clock_text = read[1]
            if not CLOCK.match(clock_text) or not clock_text.startswith("12:") or not clock_text.endswith("am"):
                wrong_line(f"{day}: clock line '{clock_text}' just after midnight")
        if date.mood is not None:
            colour = screen_colour(window)
            if colour != date.colour:
                wrong_line(f"{day} {day:%a}: date line in {colour}, want {date.colour} ('{date.text}')")
        now_title = icon_name(window)
        if now_title != title:
            wrong_line(f"{day}: title '{now_title}', want '{title}' from {first_day}")
        print(f"soak: midnight {day} {day:%a}: '{date.text}' in {date.colour}"
              f"{'' if reader is not None else ' (colour only)'}", flush=True)

    def pick_command(next_day, last_before_midnight):
        """A mood and what its picture file is made. The last command before a midnight is
        chosen so that every kind of new day gets checked: a new year or the first day of an
        era shows the era mood, a Sunday or a Monday a mood that marks Sundays red."""
        if last_before_midnight:
            if (next_day.month, next_day.day) == (1, 1) or any(f == next_day for _, f in ERAS):
                return 4, "good"
            if sunday_index(next_day) in (0, 1):
                return next_day.toordinal() % 4, "good"
        return random.randrange(len(MOOD_FILES)), random.choice(STATES)

    while time.time() - began < minutes * 60:
        if proc.poll() is not None:
            faults.append(f"the program ended with code {proc.returncode}")
            break
        now = time.time()
        if rss_start is None and now - began >= warm_up:
            rss_start = rss_kib(proc.pid)
        if now >= next_report:
            print(f"soak: {round((now - began) / 60)} min, {'faked ' if start else ''}{clock.now():%Y-%m-%d %a %H:%M},"
                  f" resident {rss_kib(proc.pid)} KiB, {midnights} midnights checked, {wrong} wrong date lines,"
                  f" {boxes} boxes for {failed_loads} failed loads", flush=True)
            next_report += 60
        midnight = clock.next_midnight()
        midnight_real = clock.real_at(midnight)
        if now >= midnight_real - command_span:
            # No command across midnight: wait for the new day's first tick, then check.
            time.sleep(max(0.0, midnight_real + midnight_settle - time.time()))
            check_midnight(midnight.date())
            next_command = max(next_command, time.time() + 0.5)
            continue
        if now < next_command:
            time.sleep(max(0.0, min(next_command, midnight_real - command_span, next_report) - now))
            continue
        next_command = now + mood_seconds
        last_before_midnight = next_command >= midnight_real - command_span
        mood, state = pick_command(midnight.date(), last_before_midnight)
        name = MOOD_FILES[mood]
        path = os.path.join(work, name)
        if state == "good":
            content = good[name]
        elif state == "broken":
            content = random.choice(BROKEN)
        elif state == "empty":
            content = b""
        else:
            content = None
        if content is None:
            if os.path.exists(path):
                os.remove(path)
        else:
            with open(path, "wb") as f:
                f.write(content)
        failed = state in ("broken", "missing")
        failed_loads += failed

        if not open_menu():
            faults.append(f"the menu did not open at {clock.now():%Y-%m-%d %H:%M}")
            print(f"soak: the menu did not open", flush=True)
            failed_loads -= failed
            continue
        command_day = clock.now().date()
        xdotool("key", *(["Down"] * (mood + 1)), "Return")
        date.command(mood, failed, command_day)
        # An error box, if any, shows at once: wait for it briefly and dismiss it with Enter.
        deadline = time.time() + (1.0 if failed else 0.3)
        while time.time() < deadline:
            shown = [w for w in xdotool("search", "--onlyvisible", "--name", box_name) if w != window]
            if shown:
                boxes += len(shown)
                # The modal box has the keyboard focus, as it has for a user.
                xdotool("key", "Return")
                # The next command can only come once the modal box has gone.
                gone_by = time.time() + 2.0
                while time.time() < gone_by and any(w in xdotool("search", "--onlyvisible", "--name", box_name)
                                                    for w in shown):
                    time.sleep(0.05)
                break
            time.sleep(0.05)
        if os.environ.get("SOAK_DEBUG"):
            print(f"soak: {clock.now():%m-%d %H:%M} mood {mood + 1} {name} {state} boxes {boxes}/{failed_loads}",
                  file=sys.stderr)

    ran = (time.time() - began) / 60
    rss_end = rss_kib(proc.pid)
    if rss_start is None:
        rss_start = rss_end
    observed = skipped = repeated = None
    if sample is not None:
        sample.send_signal(signal.SIGTERM)
        observed, skipped, repeated = check_clock(sample.communicate()[0].splitlines())
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        proc.wait(10)
    shutil.rmtree(work, ignore_errors=True)

    growth = rss_end - rss_start
    days = (clock.now() - clock.now(began)).total_seconds() / 86400
    print(f"soak: resident memory after {warm_up / 60:g} min of warm-up {rss_start} KiB, at the end {rss_end} KiB")
    if observed is not None:
        print(f"soak: {observed} second changes watched, {skipped} skipped, {repeated} repeated")
        if skipped or repeated or not observed:
            faults.append("the clock skipped or repeated seconds")
    if boxes != failed_loads:
        faults.append(f"{boxes} error boxes for {failed_loads} failed loads")
    if growth >= rss_limit:
        faults.append(f"resident memory grew by {growth} KiB (limit {rss_limit})")
    for fault in faults:
        print(f"soak: FAIL: {fault}")
    print(f"soak: {ran:.0f} min, {days:.3g} days, {midnights} midnights checked, {wrong} wrong date lines,"
          f" {boxes} boxes for {failed_loads} failed loads, RSS growth {growth} KiB after warm-up", flush=True)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
