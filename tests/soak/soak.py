#!/usr/bin/python3
"""A long run of the real program on a virtual desktop.

Chooses a mood every few seconds while swapping the picture files between good, broken,
missing and empty (zero-byte) ones, closes every error box, and checks the date line at every
midnight: it shows the new day in the style of the mood whose date it showed (or stays the
break notice), in the text and colour that the tests' table of date lines
(tests/e2e/date-lines.tsv) gives for that mood and day; a day the table has no row for is
counted and not judged. The title keeps the greeting of the day the program started. The moods
come from the program's own sources (tests/e2e/moods.py), the rest from the end-to-end tests'
library, e2e.py. Prints, once a minute, the faked time, resident memory and the counts so far, and at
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
                       a month over New Year 昭和 64 and the first day of 平成, 1989-01-08, every
                       day of which the table of date lines holds)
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
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import e2e  # noqa: E402
from e2e import (DATE_AREA, MOODS, RUN, Fail, choose_mood, client_shot, error_box, icon_name,  # noqa: E402
                 poll, rss_kib, seconds_of, text_colour)
from moods import BREAK, date_line  # noqa: E402

DATE_MOODS = [m for m in MOODS if m.pattern is not None]

# Pictures that must fail to load: a 108-byte information header, and no "BM" at all.
BROKEN = [b"BM" + b"\0" * 12 + b"\x6c\0\0\0" + b"\0" * 100, b"GIF89a" + b"\0" * 40]
# What a mood's picture file is made before the command, with its weight.
STATES = ["good"] * 3 + ["broken", "missing", "empty"]


def telling_moods(day):
    """The date moods whose line the midnight into day changes as most midnights do not, by the
    table of date lines: in its colour (into a Sunday and out of it), or in a text that stayed
    the same over the midnight before (a new year, the first day of an era)."""
    one = datetime.timedelta(days=1)
    found = []
    for m in DATE_MOODS:
        before, now, after = date_line(m, day - 2 * one), date_line(m, day - one), date_line(m, day)
        if now is None or after is None:
            continue
        if now.colour != after.colour or (before is not None and before.text == now.text != after.text):
            found.append(m)
    return found


class DateLine:
    """What the date line must show, by the table of date lines: the mood whose date it shows
    (None before the first mood, BREAK after the break), its text and its colour; text and
    colour are None on a day the table has no row for, which is then not judged."""

    def __init__(self):
        self.mood, self.text, self.colour = None, "", "black"

    def command(self, mood, failed, day):
        expected = date_line(mood, day)
        if mood == BREAK:
            self.mood = BREAK
            self.text, self.colour = expected if expected else (None, None)
            return
        # The colour comes first; a failed load leaves the old text (and its mood).
        self.colour = expected.colour if expected else None
        if not failed:
            self.mood, self.text = mood, expected.text if expected else None

    def midnight(self, day):
        if self.mood is not None and self.mood != BREAK:
            expected = date_line(self.mood, day)
            self.text, self.colour = expected if expected else (None, None)


class Reader:
    """The accessibility reader: the main window's date line and clock line over AT-SPI, found
    once and then read by name, as a screen reader keeps its objects."""

    def __init__(self, pid):
        import atspi
        self.atspi, self.pid, self.labels = atspi, pid, None

    def lines(self):
        """(date line, clock line), or None when they cannot be read."""
        for _ in range(2):
            try:
                if self.labels is None:
                    app = self.atspi.app_of(self.pid)
                    found = self.atspi.labels_of(app) if app else []
                    self.labels = found if len(found) == 2 else None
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
        text = read[1] if read and seconds_of(read[1]) is not None else None
        if text and text != last:
            print(f"{now:.3f} {text}", flush=True)
            last = text
        if now - beat >= 1.0:
            print(f"{now:.3f} -", flush=True)
            beat = now
        time.sleep(0.25)  # four looks a second still see every second change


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

    pictures = os.environ.get("SOAK_PICTURES") or os.path.join(e2e.SRC, "pictures")
    good = {}
    for m in MOODS:
        with open(os.path.join(pictures, m.picture), "rb") as f:
            good[m.picture] = f.read()
    for name, content in good.items():
        with open(os.path.join(RUN, name), "wb") as f:
            f.write(content)
    env = {}
    if start is not None:
        env = e2e.fake_time(f"{start:%Y-%m-%d %H:%M:%S}")
        if speed != 1:
            realwaits = os.environ.get("SOAK_REALWAITS", "")
            if not os.path.exists(realwaits):
                print(f"soak: SOAK_SPEED needs SOAK_REALWAITS, the preload that keeps waits real (got '{realwaits}')",
                      file=sys.stderr)
                return 2
            env.update(LD_PRELOAD=realwaits + " " + env["LD_PRELOAD"], FAKETIME=f"{env['FAKETIME']} x{speed}")
    if os.environ.get("SOAK_PROGRAM_ENV"):  # e.g. "QT_ACCESSIBILITY=0", to tell costs apart
        env.update(kv.split("=", 1) for kv in os.environ["SOAK_PROGRAM_ENV"].split())

    e2e.PORUKARI = program
    clock.launch()
    proc = e2e.Program(env)  # in e2e's run directory, with default settings
    window = proc.main_window()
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
    failed_loads = boxes = midnights = wrong = unjudged = 0
    faults = []
    rss_start = None
    began = time.time()
    next_report = began + 60
    next_command = began + 1.0
    # A command takes at most this long; none starts so close before midnight.
    command_span = 3.0
    midnight_settle = 1.5  # real seconds after midnight for the first tick of the new day

    def wrong_line(what):
        nonlocal wrong
        wrong += 1
        faults.append(what)
        print(f"soak: WRONG {what}", flush=True)

    def check_midnight(day):
        """The date line of the new day, once its first tick has come."""
        nonlocal midnights, unjudged
        date.midnight(day)
        midnights += 1
        if date.mood is not None and date.text is None:
            unjudged += 1
            print(f"soak: midnight {day} {day:%a}: no row for the day in the table of date lines, not judged",
                  flush=True)
        elif reader is not None:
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
            second = seconds_of(read[1])
            if second is None or second >= 3600:
                wrong_line(f"{day}: clock line '{read[1]}' just after midnight")
        if date.mood is not None and date.colour is not None:
            colour = text_colour(client_shot(window).crop(*DATE_AREA))
            if colour != date.colour:
                wrong_line(f"{day} {day:%a}: date line in {colour}, want {date.colour} ('{date.text}')")
        now_title = icon_name(window)
        if now_title != title:
            wrong_line(f"{day}: title '{now_title}', want '{title}' from {first_day}")
        if date.text is not None:
            print(f"soak: midnight {day} {day:%a}: '{date.text}' in {date.colour}"
                  f"{'' if reader is not None else ' (colour only)'}", flush=True)

    def pick_command(next_day, last_before_midnight):
        """A mood and what its picture file is made. The last command before a midnight is
        chosen so that every kind of new day gets checked: into a new year, an era's first day,
        a Sunday or out of one, a mood whose line the midnight changes so."""
        if last_before_midnight:
            telling = telling_moods(next_day)
            if telling:
                return telling[next_day.toordinal() % len(telling)], "good"
        return random.choice(MOODS), random.choice(STATES)

    def dismiss_box(failed):
        """An error box, if any, shows at once: waits for it briefly and closes it with Enter
        (the modal box has the keyboard focus, as it has for a user); the next command can only
        come once it has gone. How many boxes showed."""
        try:
            e2e.wait_error_box(proc, 1.0 if failed else 0.3)
        except Fail:
            return 0
        e2e.run("xdotool", "key", "Return")

        def gone():
            if error_box(proc):
                raise Fail("the box still shows")
        try:
            poll(2.0, gone)
        except Fail:
            pass
        return 1

    while time.time() - began < minutes * 60:
        if not proc.alive():
            proc.wait_exit(1)
            faults.append(f"the program ended with code {proc.rc}")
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
        path = os.path.join(RUN, mood.picture)
        if state == "good":
            content = good[mood.picture]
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
        command_day = clock.now().date()
        try:
            choose_mood(proc, mood.item)
        except Fail as e:
            faults.append(f"{e} at {clock.now():%Y-%m-%d %H:%M}")
            print(f"soak: {e}", flush=True)
            # The command may still have been given: close a box it brought.
            dismiss_box(failed)
            continue
        failed_loads += failed
        date.command(mood, failed, command_day)
        boxes += dismiss_box(failed)
        if os.environ.get("SOAK_DEBUG"):
            print(f"soak: {clock.now():%m-%d %H:%M} mood {mood.item} {mood.picture} {state} boxes {boxes}/{failed_loads}",
                  file=sys.stderr)

    ran = (time.time() - began) / 60
    rss_end = rss_kib(proc.pid) or 0
    if rss_start is None:
        rss_start = rss_end
    observed = skipped = repeated = None
    if sample is not None:
        sample.send_signal(signal.SIGTERM)
        observed, skipped, repeated = check_clock(sample.communicate()[0].splitlines())
    proc.stop()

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
    if unjudged:
        print(f"soak: {unjudged} midnights into days the table of date lines has no row for, not judged")
    print(f"soak: {ran:.0f} min, {days:.3g} days, {midnights} midnights checked, {wrong} wrong date lines,"
          f" {boxes} boxes for {failed_loads} failed loads, RSS growth {growth} KiB after warm-up", flush=True)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
