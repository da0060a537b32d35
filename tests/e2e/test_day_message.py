#!/usr/bin/python3
"""The greeting of the day is the application title, which the desktop shows as the window's
icon name: chosen by the day of the month the program starts on, before the window first shows,
and kept when the program runs past midnight or is minimised. The window's own caption stays
ポルカリ throughout. One program start per day, with a faked clock."""
from e2e import *

# what it shows, start, greeting
DAYS = [
    ("the 1st", "1996-06-01 08:00:00", "今月もガンバロ♪"),
    ("the 31st", "1996-05-31 12:00:00", "今月も終わりっっ♪"),
    ("28 February", "1997-02-28 18:45:00", "銀行、行かなきゃ。"),
]
for what, start, greeting in DAYS:
    program = Program(fake_time(start))
    W = program.main_window()
    # Read at once: the title is set before the window first shows.
    check_eq("%s (%s): caption ポルカリ, icon name %s from the first show" % (what, start, greeting), names(W),
             names_for(greeting))
    program.stop()

# Past midnight the greeting of the start day stays, also on the icon of the minimised window,
# and with no mood chosen the date line stays empty.
GREETING_12TH = "のんびりしたいね"
program = Program(fake_time("1996-05-12 23:59:58"))
W = program.main_window()
check_eq("the 12th at 23:59:58: icon name " + GREETING_12TH, names(W), names_for(GREETING_12TH))
clock = ""
while clock is not None and not (clock.startswith("12:00:") and clock.endswith(" am")):
    clock = next_line(program, "clock", clock, 4)
if clock:
    check_eq("after midnight (%s, the 13th) the icon name is still %s" % (clock, GREETING_12TH), names(W),
             names_for(GREETING_12TH))
    check_eq("after midnight, with no mood chosen, the date line stays empty", lines(program).date, "")
else:
    not_ok("the clock reaches midnight", "the clock line reads '%s'" % lines(program).clock)
run("xdotool", "windowminimize", str(W))
check("minimising hides the window", poll, 3, hidden, W)
check_eq("minimised, the icon name is still " + GREETING_12TH, names(W), names_for(GREETING_12TH))
program.stop()

finish()
