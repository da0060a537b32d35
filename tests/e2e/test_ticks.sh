#!/bin/bash
# The clock ticks on the whole second of the wall clock: over ten seconds the clock line changes
# once a second, shortly after each second begins, showing that second, never skipping or
# repeating one. After the process was stopped for three seconds it shows the right time at
# once and goes on from there without a burst of ticks.
. "$(dirname "$0")/lib.sh"

WATCH=16      # seconds of watching in all
STOP_AFTER=10 # the process is stopped after this many seconds ...
STOP_FOR=3    # ... for this long
LATE_MS=100   # a change this long after the second began is still on time (the machine is noisy)

start_porukari
main_window
# Watch from the first tick on.
first_tick_text >/dev/null || bail_out "no first tick"
atspi watch "$PORUKARI_PID" "$WATCH" "$STOP_AFTER" "$STOP_FOR" >"$E2E_TMP/watch.out" 2>"$E2E_TMP/watch.err" ||
    bail_out "watching the clock line failed: $(cat "$E2E_TMP/watch.err")"

# The record is "EPOCH TEXT" for each change, with "EPOCH STOP" and "EPOCH CONT" between.
# Each verdict comes back as "ok|not ok <TAB> what <TAB> detail".
"$PYTHON" - "$E2E_TMP/watch.out" "$LATE_MS" "$STOP_AFTER" >"$E2E_TMP/verdicts" <<'PYTHON'
import re
import sys
import time

record, late, stop_after = sys.argv[1], int(sys.argv[2]) / 1000.0, int(sys.argv[3])
changes, stop, cont = [], None, None
with open(record, encoding="utf-8") as f:
    lines = f.read().splitlines()
for line in lines[1:]:  # the first line is the text shown when the watch began
    at, _, text = line.partition(" ")
    if text == "STOP":
        stop = float(at)
    elif text == "CONT":
        cont = float(at)
    else:
        changes.append((float(at), text))


def clock_text(epoch):
    t = time.localtime(int(epoch))
    return "%d:%02d:%02d %s" % ((t.tm_hour + 11) % 12 + 1, t.tm_min, t.tm_sec, "am" if t.tm_hour < 12 else "pm")


def seconds_of(text):
    m = re.fullmatch(r"(\d+):(\d\d):(\d\d) (am|pm)", text)
    if not m:
        return None
    h, mi, s, mark = int(m[1]) % 12, int(m[2]), int(m[3]), m[4]
    return (h + (12 if mark == "pm" else 0)) * 3600 + mi * 60 + s


def verdict(good, what, detail=""):
    print("%s\t%s\t%s" % ("ok" if good else "not ok", what, detail.replace("\n", "\\n")))


def show(rows):
    return "\n".join("%.3f (+%3d ms) %s" % (at, (at % 1) * 1000, text) for at, text in rows)


steady = [c for c in changes if stop is None or c[0] < stop]
verdict(len(steady) >= stop_after - 1, "a change a second while running (%d in the %d s before the stop)" % (len(steady), stop_after),
        show(steady))
late_ones = [c for c in steady if c[0] % 1 > late]
verdict(not late_ones, "every change comes within %d ms after a whole second" % (late * 1000), show(late_ones))
wrong = [c for c in steady if c[1] != clock_text(c[0])]
verdict(not wrong, "every change shows the second it lands in",
        "\n".join("%.3f shows %s, the clock says %s" % (at, text, clock_text(at)) for at, text in wrong))
gaps = [(a, b) for a, b in zip(steady, steady[1:])
        if seconds_of(a[1]) is None or seconds_of(b[1]) != (seconds_of(a[1]) + 1) % 86400]
verdict(not gaps, "the seconds follow each other, none skipped or repeated",
        "\n".join("%s then %s" % (a[1], b[1]) for a, b in gaps))

after = [c for c in changes if cont is not None and c[0] >= cont]
if stop is None or cont is None or not after:
    verdict(False, "the clock goes on after the stop", show(changes))
else:
    first = after[0]
    shown = seconds_of(first[1])
    on_time = first[0] - cont <= 1.0 and shown is not None and abs(shown - seconds_of(clock_text(first[0]))) <= 1
    verdict(on_time, "after %.1f s stopped, the right time shows within 1 s" % (cont - stop),
            "continued at %.3f; first change: %s" % (cont, show([first])))
    burst = [c for c in after if c[0] - cont < 1.0]
    verdict(len(burst) <= 2, "no burst of ticks after the stop (%d changes in the first second)" % len(burst), show(burst))
    realigned = [c for c in after[1:] if c[0] - cont >= 1.0]
    bad = [c for c in realigned if c[0] % 1 > late or c[1] != clock_text(c[0])]
    verdict(len(realigned) >= 1 and not bad, "then it ticks on the second again", show(realigned))
PYTHON

report_verdicts "$E2E_TMP/verdicts" "the record of the clock line could be read" "$E2E_TMP/watch.out"

stop_porukari
finish
