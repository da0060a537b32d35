#!/usr/bin/python3
"""The clock ticks on the whole second of the wall clock: over ten seconds the clock line
changes once a second, shortly after each second begins, showing that second, never skipping
or repeating one. After the process was stopped for three seconds it shows the right time at
once and goes on from there without a burst of ticks."""
from e2e import *

WATCH = 16       # seconds of watching in all
STOP_AFTER = 10  # the process is stopped after this many seconds ...
STOP_FOR = 3     # ... for this long
LATE = 0.100     # a change this long after the second began is still on time (the machine is noisy)

program = Program()
program.main_window()
# Watch from the first tick on.
first_tick_text(program) or bail_out("no first tick")
watch = atspi_listen("watch", program.pid, WATCH, STOP_AFTER, STOP_FOR)
if watch.wait() != 0:
    bail_out("watching the clock line failed: " + "\n".join(read_lines(watch.out)))

# The record is "EPOCH TEXT" for each change, with "EPOCH STOP" and "EPOCH CONT" between.
record = read_record(watch.out)
stop = next((at for at, text in record if text == "STOP"), None)
cont = next((at for at, text in record if text == "CONT"), None)
changes = [(at, text) for at, text in record if text not in ("STOP", "CONT")]

steady = [c for c in changes if stop is None or c[0] < stop]
verdict(len(steady) >= STOP_AFTER - 1,
        "a change a second while running (%d in the %d s before the stop)" % (len(steady), STOP_AFTER),
        show_record(steady))
if steady:
    say("the latest change came %d ms after its second" % (max(at % 1 for at, _ in steady) * 1000))
late_ones = [c for c in steady if c[0] % 1 > LATE]
verdict(not late_ones, "every change comes within %d ms after a whole second" % (LATE * 1000),
        show_record(late_ones))
wrong = [c for c in steady if c[1] != clock_text(c[0])]
verdict(not wrong, "every change shows the second it lands in",
        "\n".join("%.3f shows %s, the clock says %s" % (at, text, clock_text(at)) for at, text in wrong))
gaps = [(a, b) for a, b in zip(steady, steady[1:])
        if seconds_of(a[1]) is None or seconds_of(b[1]) != (seconds_of(a[1]) + 1) % 86400]
verdict(not gaps, "the seconds follow each other, none skipped or repeated",
        "\n".join("%s then %s" % (a[1], b[1]) for a, b in gaps))

after = [c for c in changes if cont is not None and c[0] >= cont]
if stop is None or cont is None or not after:
    not_ok("the clock goes on after the stop", show_record(record))
else:
    first = after[0]
    shown_second = seconds_of(first[1])
    verdict(first[0] - cont <= 1.0 and shown_second is not None
            and abs(shown_second - seconds_of(clock_text(first[0]))) <= 1,
            "after %.1f s stopped, the right time shows within 1 s" % (cont - stop),
            "continued at %.3f; first change: %s" % (cont, show_record([first])))
    burst = [c for c in after if c[0] - cont < 1.0]
    verdict(len(burst) <= 2, "no burst of ticks after the stop (%d changes in the first second)" % len(burst),
            show_record(burst))
    realigned = [c for c in after[1:] if c[0] - cont >= 1.0]
    bad = [c for c in realigned if c[0] % 1 > LATE or c[1] != clock_text(c[0])]
    verdict(realigned and not bad, "then it ticks on the second again", show_record(realigned))

program.stop()
finish()
