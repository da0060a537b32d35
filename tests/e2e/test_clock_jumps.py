#!/usr/bin/python3
"""The clock line follows a wall clock that is set while the program runs: forward and back by
an hour and by a day, each time crossing midnight, and each by a fraction of a second more, so
that the seconds of the new clock begin at another moment than the old ones did. After each
jump the new time shows within 1.5 s, without a burst of ticks, and then the clock ticks on the
new clock's seconds; the date line of 元気！！ follows to the new day, red on the Sunday. Then
the process is stopped for 5 s: on SIGCONT the right time shows at once, with no queued ticks,
and the clock goes on on the second.

A faked clock that is set does not cancel the program's real-time timer (the kernel knows
nothing of it), so the program notices each jump only at its next wake-up, on the second it had
aimed at: that is what the 1.5 s allow for."""
from e2e import *

LATE = 0.100  # a change this long after a second of the faked clock began is still on time
WINDOW = 5    # seconds of watching after each jump
STOP_FOR = 5  # seconds the process is stopped

# how far, what it is, when into a second of the old clock, the date line after it, its colour
# (Just after a tick the program has the longest wait for its next wake-up, just before one the
# shortest.)
JUMPS = [
    (3600.25, "forward an hour, to Sunday 0:30", 0.2, "05/12 (日)", "red"),
    (-3599.6, "back an hour, to Saturday 23:30", 0.8, "05/11 (土)", "black"),
    (86400.3, "forward a day, to Sunday 23:30", 0.5, "05/12 (日)", "red"),
    (-86399.7, "back a day, to Saturday 23:30", 0.2, "05/11 (土)", "black"),
]

copy_pictures()
remove_win_ini()
clock = MovableClock()
clock.start_at("1996-05-11 23:30:00")  # a Saturday
program = Program(clock.env)
W = program.main_window()
first_tick_text(program) or bail_out("no first tick")


def date_line_is(text):
    got = lines(program, 3).date
    if got != text:
        raise Fail("the date line reads '%s'" % got)


try:
    choose_mood(program, 1)
except Fail as e:
    bail_out(str(e))
check("元気！！ on Saturday 23:30 writes the date line 05/11 (土)", poll, 3, date_line_is, "05/11 (土)")
# The screen may show a new text a moment after the accessibility tree has it.
check("... in black", poll, 1, date_line_colour_is, program, "black")

# The clock line's changes from now on, as "REAL-EPOCH TEXT" lines; the first line is the text
# at the start.
watch = atspi_listen("watch", program.pid, 120)
wait_for_file(watch.out, 5, r"^\S+ ") or bail_out("watching the clock line failed: %s" % read_lines(watch.out))

for by, what, moment, day, colour in JUMPS:
    sleep_until_fraction(moment, clock.now)
    clock.jump(by, what)
    jumped = time.time()
    check("after the jump %s, the date line reads %s" % (what, day), poll, 1.5, date_line_is, day)
    check("... in " + colour, poll, 1, date_line_colour_is, program, colour)
    sleep_until(jumped + WINDOW + 0.5)

# Stop the process a fifth of a second into a second, so that on SIGCONT the next whole second is
# 0.8 s away and a burst of queued ticks cannot hide among the ticks that are due.
sleep_until_fraction(0.2, clock.now)
os.kill(program.pid, signal.SIGSTOP)
clock.mark("stop")
time.sleep(STOP_FOR)
os.kill(program.pid, signal.SIGCONT)
clock.mark("cont")
sleep_until(time.time() + WINDOW)
end(watch)

# Judges the record against the log of the clock's changes.
changes = read_record(watch.out)
if not changes:
    not_ok("the record of the clock line could be judged", "\n".join(read_lines(watch.out)))


def faked_text(at, offset):
    return clock_text(at + offset, utc=True)


def show(rows, offset):
    return "\n".join("%.3f  faked +%3d ms  %-12s (the faked clock: %s)"
                     % (at, ((at + offset) % 1) * 1000, text, faked_text(at, offset)) for at, text in rows)


def on_time(at, text, offset):
    return (at + offset) % 1 <= LATE and text == faked_text(at, offset)


for at, offset, what in clock.log:
    if not what.startswith(("forward", "back")):
        continue
    after = [c for c in changes if at <= c[0] < at + WINDOW]
    if not after:
        not_ok("after the jump %s, the new time shows within 1.5 s" % what, "no change in %g s" % WINDOW)
        continue
    first = after[0]
    want, got = seconds_of(faked_text(first[0], offset)), seconds_of(first[1])
    verdict(first[0] - at <= 1.5 and got is not None and got // 60 == want // 60 and abs(got - want) <= 1,
            "after the jump %s, the new time shows within 1.5 s (%s after %.2f s)" % (what, first[1], first[0] - at),
            show(after[:1], offset))
    gaps = [b[0] - a[0] for a, b in zip(after, after[1:])]
    verdict(WINDOW - 1 <= len(after) <= WINDOW + 1 and all(g >= 0.5 for g in gaps),
            "... %d changes in the %g s after it, none within 0.5 s of another" % (len(after), WINDOW),
            show(after, offset))
    bad = [c for c in after[1:] if not on_time(c[0], c[1], offset)]
    verdict(len(after) > 1 and not bad, "... then each change comes within %d ms after a second of the new clock "
            "and shows that second" % (LATE * 1000), show(bad or after, offset))

stop = next(e for e in clock.log if e[2] == "stop")
at, offset, _ = cont = next(e for e in clock.log if e[2] == "cont")
after = [c for c in changes if at <= c[0] < at + WINDOW]
stopped = at - stop[0]
if not after:
    not_ok("after %.1f s stopped, the right time shows within 1 s of SIGCONT" % stopped, "no change in %g s" % WINDOW)
else:
    first = after[0]
    verdict(first[0] - at <= 1.0 and first[1] == faked_text(first[0], offset),
            "after %.1f s stopped, the right time shows within 1 s of SIGCONT (after %.3f s)" % (stopped, first[0] - at),
            show(after[:1], offset))
    burst = [c for c in after if c[0] - at < 0.5]
    verdict(len(burst) <= 1, "... no burst of queued ticks: %d change(s) in the first 0.5 s" % len(burst),
            show(burst, offset))
    later = [c for c in after if c[0] - at >= 0.5]
    bad = [c for c in later if not on_time(c[0], c[1], offset)]
    verdict(len(later) >= WINDOW - 2 and not bad,
            "... then it ticks on the second again (%d changes in the next %.1f s)" % (len(later), WINDOW - 0.5),
            show(bad or later, offset))

# A clock that was moved about does not keep the program from closing cleanly.
check_eq("closing the window after all that exits with code 0", program.close(), 0)
program.stop()
finish()
