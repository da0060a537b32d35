#!/usr/bin/python3
"""A settings file that is damaged, huge or no file at all never keeps the program from
starting: one start per case, with win.ini made for it and a faked clock. In each case the
window shows within a few seconds, the clock line reads the form that the readable part of the
file gives (the defaults where nothing is readable), the clock still ticks three seconds after
the start, and closing the window ends the program with code 0."""
import random
from e2e import *

SS = "[0-5][0-9]"
BAD = "\ufffd"  # what a byte that no encoding reads shows as
INI = os.path.join(CONFIG, "win.ini")
# A settings file of the system's, with a 24-hour clock: the cases where win.ini in the user's
# directory is no readable file show that it still hides this one, as the first win.ini found is
# the one taken.
SYSTEM = os.path.join(TMP, "system-config")
os.makedirs(SYSTEM)
with open(os.path.join(SYSTEM, "win.ini"), "wb") as f:
    f.write(b"[intl]\r\niTime=1\r\niTLZero=1\r\n")


def write(data):
    with open(INI, "wb") as f:
        f.write(data)


# Each maker writes INI for its case.
def none():
    pass  # the user has no win.ini: the system's is read, which the cases below must hide


def garbage():
    # Four kilobytes of fixed pseudo-random bytes, NULs and stray line ends among them.
    r = random.Random(1996)
    write(bytes(r.randrange(256) for _ in range(4096)))


def bytes_of_no_encoding():
    # 80 and FF, FD, and 81 before a lone LF are neither UTF-8 nor Shift-JIS (81 is a Shift-JIS
    # lead byte, and LF is no trail byte): each reads as U+FFFD, and the line end after the 81
    # still ends its line, so iTLZero is read.
    write(b"[intl]\r\ns1159=\x80\xff\r\nsTime=\xfd\r\n; \x81\niTLZero=1\r\n")


def megabyte_line():
    # Only the whole lines within the first 64 KiB are read: the key before the megabyte line
    # counts, the one after it is never seen.
    write(b"[intl]\r\niTimePrefix=1\r\nsLong=" + b"x" * (1024 * 1024) + b"\r\niTime=1\r\n")


def no_intl_section():
    # Keys before any section, in another section and in one whose name only begins with intl.
    write(b"iTime=1\r\n[windows]\r\niTime=1\r\n[intl2]\r\niTime=1\r\n[ international ]\r\niTime=1\r\n")


def repeated_keys():
    # The first iTime wins, also over the one in the repeated section, which adds iTLZero.
    write(b"[intl]\r\niTime=1\r\niTime=0\r\n[other]\r\n[INTL]\r\niTime=0\r\niTLZero=1\r\n")


def nul_in_values():
    # A value ends at its first NUL: the separator after it is never read, and the empty value
    # gives the default; the NUL ends only its own value.
    write(b"[intl]\r\nsTime=\0.\r\niTLZero=1\0x\r\n")


def control_separator():
    # A backspace as the separator is the setting, but shows as nothing, and a screen reader
    # reads the clock line as it shows.
    write(b"[intl]\r\nsTime=\x08\r\n")


def directory():
    os.mkdir(INI)
    with open(os.path.join(INI, "win.ini"), "wb") as f:
        f.write(b"[intl]\r\niTime=1\r\n")


def fifo():
    os.mkfifo(INI)  # nothing ever opens it for writing


def link_to_dev_zero():
    os.symlink("/dev/zero", INI)


# what it shows, maker, start, clock line
ROWS = [
    ("no win.ini of the user's: the system's is read", none, "2025-03-03 09:05:07", "09:05:" + SS),
    ("binary garbage gives the defaults", garbage, "2025-03-03 09:05:07", "9:05:%s am" % SS),
    ("bytes of no encoding show as U+FFFD, and the lines after them are read", bytes_of_no_encoding,
     "2025-03-03 09:05:07", "09{0}05{0}{1} {0}{0}".format(BAD, SS)),
    ("a megabyte line: the key before it is read, the one after it is not", megabyte_line, "2025-03-03 14:05:07",
     "pm 2:05:" + SS),
    ("no [intl] section gives the defaults", no_intl_section, "2025-03-03 14:05:07", "2:05:%s pm" % SS),
    ("repeated keys: the first one wins", repeated_keys, "2025-03-03 09:05:07", "09:05:" + SS),
    ("a value ends at its first NUL", nul_in_values, "2025-03-03 09:05:07", "09:05:%s am" % SS),
    ("a backspace separator shows as nothing, and is read so", control_separator, "2025-03-03 09:05:07",
     "905%s am" % SS),
    ("a directory named win.ini gives the defaults", directory, "2025-03-03 14:05:07", "2:05:%s pm" % SS),
    ("a FIFO named win.ini gives the defaults at once", fifo, "2025-03-03 14:05:07", "2:05:%s pm" % SS),
    ("win.ini linked to /dev/zero gives the defaults", link_to_dev_zero, "2025-03-03 14:05:07", "2:05:%s pm" % SS),
]

for what, maker, start, want in ROWS:
    say(what)
    remove_win_ini()
    maker()
    started = time.monotonic()
    program = Program(dict(fake_time(start), XDG_CONFIG_DIRS=SYSTEM))
    program.main_window(5)
    got = first_tick_text(program)
    check_match("%s: the clock line reads /%s/" % (what, want), got, want)
    # Still there three seconds after the start, and the clock has gone on in the same form.
    time.sleep(max(0.0, started + 3 - time.monotonic()))
    now = holds(lines, program, 3) and lines(program, 3).clock
    if program.alive() and now and now != got:
        check_match("... 3 s after the start it still runs and ticks (%s, now %s)" % (got, now), now, want)
    else:
        not_ok("... 3 s after the start it still runs and ticks", "\n".join(program.output().splitlines()[-20:]))
    check_eq("... closing the window exits with code 0", program.close(), 0)
    program.stop()

finish()
