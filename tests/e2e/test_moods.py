#!/usr/bin/python3
"""The moods of the right-button menu, chosen by keyboard as a user does, with a faked
clock: each writes the date line in its own pattern and colour and shows its own picture, read
back through AT-SPI and from the screen. On a Sunday and on a weekday; with another date
separator; with pictures that are missing or broken, where the error box names the failure, the
steps before the load stay done and the old picture stays; with an empty and a smaller picture,
which move no label; and across midnight, where the date line is written again for the new
day."""
import datetime

from e2e import *
from moods import date_line

SUNDAY = "1996-05-12 15:30:00"
MONDAY = "2025-03-03 09:15:00"

# The application title on the 12th, and so the caption of every error box on the Sunday.
TITLE_12TH = "のんびりしたいね"

# Every mood of the menu with the date line the table of date lines expects of it on each day.
DAYS = {"sunday": datetime.date(1996, 5, 12), "monday": datetime.date(2025, 3, 3)}
MOOD_ROWS = [(m, {day: date_line(m, date) for day, date in DAYS.items()}) for m in MOODS]


def mood(n, want):
    """Chooses mood n and waits for the date line to read want; returns what it read last (or
    why the menu did not work)."""
    try:
        choose_mood(program, n)
    except Fail as e:
        return "(%s)" % e
    return wait_line(program, "date", want)


# The picture area: 124 x 124 at 4, 4; the horizontal scroll bar covers its bottom rows, so only
# the rows above the bar are compared.
def measure_picture_rows():
    """How many rows of the picture area the scroll bar leaves visible. The bar comes with the
    first tick, whose clock line is wider than the window."""
    if next_line(program, "clock", "", 3) is None:
        bail_out("the clock line stayed empty: no scroll bar to measure")
    try:
        top = scroll_bar_top(program) - client_geometry(W)[1]
    except Fail as e:
        bail_out(str(e))
    if not 0 < top - 4 < 124:
        bail_out("the horizontal scroll bar's top edge at client y %d lies outside the picture area" % top)
    return top - 4


def picture_area():
    return client_shot(W).crop(4, 4, 124, rows)


def picture_is(bmp):
    """The picture area shows the bitmap now, as it would at the area's corner."""
    n = differing(picture_area(), Picture.load(os.path.join(RUN, bmp)).crop(0, 0, 124, rows), 0.03)
    if n:
        raise Fail("%d pixels differ from %s" % (n, bmp))


def picture_white():
    rest = not_white(picture_area(), 4, 4)
    if rest:
        raise Fail("not white:\n" + rest)


def every_mood(day, show_pictures):
    """Chooses every mood in turn and checks the date line of each against the table of date lines
    for that day, and with show_pictures also the picture, which must differ from the mood's
    before."""
    previous = None
    for m, days in MOOD_ROWS:
        n, name, picture = m.item, m.caption, m.picture
        text, colour = days[day]
        check_eq("%s: K%d %s writes '%s'" % (DAY, n, name, text), mood(n, text), text)
        check("%s: K%d %s shows the date line in %s" % (DAY, n, name, colour), poll, 2, date_line_colour_is,
              program, colour)
        if not show_pictures:
            continue
        check("%s: K%d %s shows %s in the picture area" % (DAY, n, name, picture), poll, 2, picture_is, picture)
        now = picture_area()
        if previous:
            d = differing(now, previous[1], 0.03)
            verdict(d > 0, "%s: K%d's picture differs from K%d's (%d pixels)" % (DAY, n, previous[0], d))
        previous = (n, now)


# --- Sunday, every mood and every failure ----------------------------------------------------

copy_pictures()
remove_win_ini()
DAY = "Sunday " + SUNDAY
program = Program(fake_time(SUNDAY))
W = program.main_window()
rows = measure_picture_rows()
say("the scroll bar leaves %d rows of the picture area visible" % rows)
every_mood("sunday", True)


def expect_error_box(what, message):
    """An error box shows message, captioned with the day's title; returns it, or None."""
    try:
        box = wait_error_box(program)
    except Fail as e:
        not_ok("%s: an error box shows" % what, str(e))
        return None
    check_eq("%s: an error box shows, its caption (WM_NAME) the title of the 12th" % what, caption(box), TITLE_12TH)
    check_eq("%s: the box says '%s'" % (what, message), box_text(box), message)
    return box


def close_error_box(what):
    run("xdotool", "key", "Return")

    def gone():
        if error_box(program):
            raise Fail("the box still shows")
    check("%s: Enter closes the box" % what, poll, 3, gone)


# A missing picture: the colour of the new mood is set, then the load fails, so the date line
# keeps its text and turns red, and the picture stays.
mood(5, "平成 08年")
os.remove(os.path.join(RUN, "3.bmp"))
holds(choose_mood, program, 2)
box = expect_error_box("3.bmp missing, K2 after K5", "ファイル 3.bmp は開けません。")
if box:
    check_eq("3.bmp missing: while the box shows the date line keeps K5's text", lines(program).date, "平成 08年")
    # The box is modal: the right button on the main window beside it opens no menu, and Enter
    # still reaches the box afterwards.
    cx, cy, _, _ = client_geometry(W)
    px, py = cx + 340, cy + 100
    try:
        fx, fy, fw, fh = outer_geometry(box)
    except Fail:
        fx, fy, fw, fh = client_geometry(box)
    if fx <= px < fx + fw and fy <= py < fy + fh:
        skip("while the box shows the main window opens no menu", "the box covers the point to press")
    else:
        run("xdotool", "mousemove", str(px), str(py), "click", "3")

        # Nothing to wait for: a menu that opens shows within this half second.
        def no_menu_within(seconds):
            if holds(poll, seconds, popup_open, program):
                raise Fail("a menu opened: %s" % popup_windows(program))
        check("3.bmp missing: while the box shows the right button on the main window opens no menu",
              no_menu_within, 0.5)
        if popup_windows(program):
            run("xdotool", "key", "Escape")
    close_error_box("3.bmp missing")
check("3.bmp missing: the date line has turned red", poll, 2, date_line_colour_is, program, "red")
now = lines(program)
check_eq("3.bmp missing: the date line still reads K5's text", now.date, "平成 08年")
check("3.bmp missing: the picture stays 5.bmp", poll, 2, picture_is, "5.bmp")
tick = next_line(program, "clock", now.clock, 3)
verdict(tick, "3.bmp missing: after the box the clock still ticks ('%s', then '%s')" % (now.clock, tick))
check_eq("3.bmp missing: after the box K3 still works", mood(3, " May  12"), " May  12")
check("3.bmp missing: K3 shows 1.bmp", poll, 2, picture_is, "1.bmp")


# A broken 6.bmp: the break notice is written before the load, so it stays, in red, over the
# picture of the mood before.
def bmp_of_text(path):
    with open(path, "wb") as f:
        f.write(b"no bitmap, just a line of text\n")


def bmp_of_108_byte_header(path):
    with open(os.path.join(RUN, "1.bmp"), "rb") as f:
        data = bytearray(f.read())
    data[14] = 0x6C
    with open(path, "wb") as f:
        f.write(data)


for what, make in [("6.bmp holds text", bmp_of_text), ("6.bmp has a 108-byte info header", bmp_of_108_byte_header)]:
    mood(1, "05/12 (日)")
    check("%s: K1 first shows 2.bmp" % what, poll, 2, picture_is, "2.bmp")
    make(os.path.join(RUN, "6.bmp"))
    holds(choose_mood, program, 6)
    if expect_error_box("%s, K6 after K1" % what, "ビットマップイメージが不正です。"):
        close_error_box(what)
    check_eq("%s: the date line reads the break notice" % what, lines(program).date, " 休憩中。")
    check("%s: the notice shows in red" % what, poll, 2, date_line_colour_is, program, "red")
    check("%s: the picture stays 2.bmp" % what, poll, 2, picture_is, "2.bmp")

# A zero-byte 4.bmp is no failure: an empty picture, the area white, the labels where they were.
corners_before = lines(program).corners()
open(os.path.join(RUN, "4.bmp"), "w").close()
check_eq("4.bmp empty: K4 writes its date line", mood(4, "  日曜日"), "  日曜日")
check_eq("4.bmp empty: no error box", error_box(program), None)
check("4.bmp empty: the picture area shows white", poll, 2, picture_white)
check_eq("4.bmp empty: the labels keep their corners", lines(program).corners(), corners_before)
cx, cy, _, _ = client_geometry(W)
role, area = node_named(program, "Image1") or (None, None)
check_eq("4.bmp empty: the picture area keeps 124 x 124 at 4, 4", area, (cx + 4, cy + 4, 124, 124))
check_eq("4.bmp empty: AT-SPI still sees the picture area as an image", role, "image")

# A mood reads its file each time it is chosen: K3 again, now with a smaller 1.bmp, over K1's
# full picture. The area takes the new size from the same corner, the rest of the old area shows
# the window's white, and the labels stay where they were.
mood(1, "05/12 (日)")
check("before a smaller picture: K1 shows 2.bmp", poll, 2, picture_is, "2.bmp")
subprocess.run(["convert", os.path.join(SRC, "pictures", "1.bmp"), "-resize", "60x40!", "-type", "Palette",
                "-compress", "None", "BMP3:" + os.path.join(RUN, "1.bmp")], check=True)
check_eq("1.bmp of 60 x 40: K3 writes its date line", mood(3, " May  12"), " May  12")


def area_is_small():
    area = (node_named(program, "Image1") or (None, None))[1]
    if area != (cx + 4, cy + 4, 60, 40):
        raise Fail("the picture area: %s" % (area,))


check("1.bmp of 60 x 40: the picture area becomes 60 x 40 at 4, 4", poll, 3, area_is_small)
small_shot = None


def small_picture_shows():
    global small_shot
    small_shot = client_shot(W)
    n = differing(small_shot.crop(4, 4, 60, 40), Picture.load(os.path.join(RUN, "1.bmp")), 0.03)
    if n:
        raise Fail("%d pixels differ from the new 1.bmp" % n)


check("1.bmp of 60 x 40: the new picture shows at 4, 4", poll, 2, small_picture_shows)
check_eq("1.bmp of 60 x 40: the rest of the old picture area is white",
         not_white(small_shot.fill(4, 4, 60, 40).crop(4, 4, 124, rows), 4, 4), "")
check_eq("1.bmp of 60 x 40: the labels keep their corners", lines(program).corners(), corners_before)
program.stop()

# --- a weekday in the era after 平成: all black but the break ------------------------------

copy_pictures()
DAY = "Monday " + MONDAY
program = Program(fake_time(MONDAY))
W = program.main_window()
every_mood("monday", False)
# The red break notice turns into a black date.
check_eq("%s: K1 after K6 writes '03/03 (月)'" % DAY, mood(1, "03/03 (月)"), "03/03 (月)")
check("%s: K1 after K6 turns the date line black" % DAY, poll, 2, date_line_colour_is, program, "black")
program.stop()

# --- across midnight -------------------------------------------------------------------------


def clock_reaches_midnight(clock):
    """Follows the clock line until the first tick of the new day; its text, or None."""
    while not (clock or "").startswith("12:00:") or not clock.endswith(" am"):
        clock = next_line(program, "clock", clock, 4)
        if clock is None:
            return None
    return clock


# The date line is written again at the first tick of the new day, in the mood's pattern and
# with the colour the new day gets: Saturday's black date turns into Sunday's red one.
program = Program(fake_time("1996-05-11 23:59:55"))
W = program.main_window()
got = mood(1, "05/11 (土)")
if got == "05/12 (日)":
    skip("K1 before midnight", "the program started too late: K1 came after midnight")
else:
    check_eq("Saturday 23:59:5x: K1 writes '05/11 (土)'", got, "05/11 (土)")
    check("Saturday 23:59:5x: in black", poll, 2, date_line_colour_is, program, "black")
    check_eq("after midnight the date line reads '05/12 (日)' by itself", wait_line(program, "date", "05/12 (日)", 8),
             "05/12 (日)")
    check("after midnight the date line is red: Sunday", poll, 2, date_line_colour_is, program, "red")
program.stop()

# The break notice is no date: midnight leaves it. With the date separator "-", K1 then writes
# the Sunday with dashes.
write_win_ini("sDate=-")
program = Program(fake_time("1996-05-11 23:59:56"))
W = program.main_window()
check_eq("K6 before midnight writes the break notice", mood(6, " 休憩中。"), " 休憩中。")
clock = lines(program).clock
if clock.startswith("12:"):
    skip("the break notice across midnight", "the program started too late: K6 came after midnight")
else:
    clock = clock_reaches_midnight(clock)
    if clock:
        check_eq("after the first tick of the new day (%s) the break notice stays" % clock, lines(program).date,
                 " 休憩中。")
        check("the notice stays red", poll, 2, date_line_colour_is, program, "red")
    else:
        not_ok("the clock reaches midnight", "the clock line reads '%s'" % lines(program).clock)
check_eq("with sDate=- K1 writes '05-12 (日)'", mood(1, "05-12 (日)"), "05-12 (日)")
program.stop()

finish()
