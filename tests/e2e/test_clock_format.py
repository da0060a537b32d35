#!/usr/bin/python3
"""The clock line follows the long time form built from [intl] in win.ini, read once at start:
one program start per row with its own settings and a faked clock that starts at the row's time
and runs on. Only hour, minutes, marker and the form are compared: the first tick lands a second
or two after the faked start."""
from e2e import *

SS = "[0-5][0-9]"
SJIS_GOGO = b"\x8c\xdf\x8c\xe3"  # 午後 in Shift-JIS

# what it shows, win.ini [intl] lines, start, clock line
ROWS = [
    ("defaults, morning", [], "2025-03-03 09:05:07", "9:05:%s am" % SS),
    ("defaults, afternoon", [], "2025-03-03 14:05:07", "2:05:%s pm" % SS),
    ("defaults, midnight is 12 am", [], "2025-03-03 00:00:00", "12:00:%s am" % SS),
    ("defaults, noon is 12 pm", [], "2025-03-03 12:00:00", "12:00:%s pm" % SS),
    ("24-hour clock with two-digit hour, morning", ["iTime=1", "iTLZero=1"], "2025-03-03 09:05:07", "09:05:" + SS),
    ("24-hour clock with two-digit hour, afternoon", ["iTime=1", "iTLZero=1"], "2025-03-03 14:05:07", "14:05:" + SS),
    ("marker in front, hour still 12-hour", ["iTimePrefix=1"], "2025-03-03 14:05:07", "pm 2:05:" + SS),
    ("time separator .", ["sTime=."], "2025-03-03 14:05:07", r"2\.05\.%s pm" % SS),
    ("afternoon mark in Shift-JIS", [b"s2359=" + SJIS_GOGO], "2025-03-03 14:05:07", "2:05:%s 午後" % SS),
]


def start_row(settings, start):
    """Writes win.ini (or none) and starts the program at start."""
    if settings:
        write_win_ini(*settings)
    else:
        remove_win_ini()
    program = Program(fake_time(start))
    program.main_window()
    return program


def second_of(text):
    """The seconds of a clock line: the digits after its last colon."""
    m = re.search(r":(\d+)[^:]*$", text or "")
    return int(m[1]) if m else None


first = True
for what, settings, start, want in ROWS:
    program = start_row(settings, start)
    got = first_tick_text(program)
    check_match("%s: %s reads /%s/" % (what, start, want), got, want)
    if first:
        # The faked clock runs on: the next tick shows the next second.
        first = False
        then = next_line(program, "clock", got)
        check_eq("the faked clock runs on: the next tick is one second later (%s, then %s)" % (got, then),
                 second_of(then), (second_of(got) + 1) % 60 if got else None)
    program.stop()

# The clock line sizes itself to its text: it widens when 9:59:59 am turns into 10:00:00 am.
remove_win_ini()
program = Program(fake_time("2025-03-03 09:59:58"))
program.main_window()
seen = wait_line(program, "clock", "9:59:59 am", 4)
narrow = lines(program, 3).clock_box
then = wait_line(program, "clock", "10:00:00 am", 3)
wide = lines(program, 3).clock_box
verdict(seen == "9:59:59 am" and then == "10:00:00 am" and wide[2] > narrow[2] and wide[:2] == narrow[:2],
        "the clock line widens from 9:59:59 am (%d px) to 10:00:00 am (%d px), keeping its left edge"
        % (narrow[2], wide[2]), "seen %r, then %r; boxes %s, then %s" % (seen, then, narrow, wide))
program.stop()

# The settings are read once: a changed win.ini has no effect on the running program.
write_win_ini("iTime=1", "iTLZero=1")
program = Program(fake_time("2025-03-03 14:05:07"))
program.main_window()
got = first_tick_text(program)
check_match("24-hour settings at start: %s" % got, got, "14:05:" + SS)
write_win_ini("iTime=0", "sTime=.", "iTimePrefix=1")
then = next_line(program, "clock", next_line(program, "clock", got))
check_match("after win.ini changed, two ticks later the clock keeps the old form", then, "14:05:" + SS)
program.stop()

finish()
