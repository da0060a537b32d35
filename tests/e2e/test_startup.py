#!/usr/bin/python3
"""The first seconds of a run and what the window shows: empty lines and the starting picture
until the first tick about a second after the window maps, then the clock line; the scroll bar
that the wide clock line brings and no black left anywhere; the accessibility tree; the
right-button menu over the picture, the clock line and bare window; Alt+F4."""
from e2e import *

START_PICTURE = os.path.join(SRC, "resources", "start.bmp")
MENU_ITEMS = "|".join(m.caption for m in MOODS)


def start_at_phase(ms):
    """Starts the program ms milliseconds after a whole second of the wall clock."""
    sleep_until_fraction(ms / 1000)
    return Program()


def first_tick(when, phase, early):
    """One start at that phase of a second. The first tick comes on the whole second nearest to
    one second after the timer starts: the second after next when the program starts late in a
    second, the next one when it starts early. Either is 0.5 to 1.5 s after the window maps,
    and until then both lines are empty and only the starting picture shows. With early, a
    client reads the accessibility tree over and over from the start on, as a screen reader
    does; returns None when the program did not survive that, else the program."""
    program = start_at_phase(phase)
    walker = atspi_listen("walk-for", program.pid, 5) if early else None
    mapped_file = os.path.join(TMP, "mapped")
    if os.path.exists(mapped_file):
        os.remove(mapped_file)
    ticker = atspi_listen("first-tick", program.pid, 5, mapped_file)
    program.window = wait_window(CAPTION, 10, program)
    if not program.window and early and not program.alive():
        not_ok("%s: a client reading the tree during start-up leaves the program running" % when,
               "the program ended with code %s before its window showed" % program.wait_exit(1))
        end(ticker)
        return None
    program.window or bail_out("the window %s did not show within 10 s" % CAPTION)
    mapped = time.time()
    open(mapped_file, "w").close()
    if walker:
        end(walker)
        ok("%s: a client reading the tree during start-up leaves the program running" % when)

    # The first look through AT-SPI comes well before the first tick: take the screen at once.
    wait_for_file(ticker.out, 5, "^seen ")
    before_tick = client_shot(program.window)
    shot_done = time.time()
    ticker.wait()

    out = "\n".join(read_lines(ticker.out))
    seen = re.search(r"^seen [0-9.]+ (.*)$", out, re.M)
    tick = re.search(r"^tick ([0-9.]+) (.*)$", out, re.M)
    check_eq("%s: both lines are empty before the first tick" % when, seen and seen[1], "|")
    if not tick:
        not_ok("%s: the first tick comes 0.5 to 1.5 s after the window maps" % when, out)
        return program
    after = float(tick[1]) - mapped
    verdict(0.5 <= after <= 1.5, "%s: the first tick comes 0.5 to 1.5 s after the window maps (%d ms)"
            % (when, after * 1000))
    check_match("%s: the first tick writes the time" % when, tick[2], CLOCK_12)

    if shot_done < float(tick[1]):
        check_eq("%s: the starting picture shows at 4, 4 before the first tick (pixels differing)" % when,
                 differing(before_tick.crop(4, 4, 124, 124), Picture.load(START_PICTURE)), 0)
        check_eq("%s: before the first tick the rest of the window is white" % when,
                 not_white(before_tick.fill(4, 4, 124, 124)), "")
    else:
        skip("%s: the starting picture before the first tick" % when, "the screen was taken after the tick")
    return program


# Each start once with a client reading the tree from the very start; if the program does not
# survive that, once more without.
program = first_tick("started early in a second", 0, True) or first_tick("started early in a second", 0, False)
program.stop()
program = first_tick("started late in a second", 600, True) or first_tick("started late in a second", 600, False)
W = program.window

# After the tick: the clock line passes the right edge, so a horizontal scroll bar shows at the
# bottom; the bare window left of the picture and between the picture and the lines is white.
after_tick = client_shot(W)
cw, ch = after_tick.width, after_tick.height
white = white_share(after_tick.crop(0, ch - 3, cw - 20, 3))
verdict(white < 0.2, "a scroll bar shows at the bottom (white share of the bottom rows: %.3f)" % white)
check_eq("no black left of the picture (x 0..3, y 0..60)", not_white(after_tick.crop(0, 0, 4, 61)), "")
check_eq("no black between the picture and the lines (x 130..140, y 0..60)",
         not_white(after_tick.crop(130, 0, 11, 61), 130), "")

# The accessibility tree shows the picture and both lines with their current text.
nodes = tree(program)
cx, cy, _, _ = client_geometry(W)
picture = [(box, showing) for _, role, _, box, showing in nodes if role == "image"]
check_eq("AT-SPI: the picture, 124 x 124 at 4, 4, showing", picture, [((cx + 4, cy + 4, 124, 124), True)])
check_eq("AT-SPI: two labels, showing", sum(1 for n in nodes if n[1] == "label" and n[4]), 2)
now = lines(program)
check_match("AT-SPI: the clock line holds the time", now.clock, CLOCK_12)
check_eq("AT-SPI: the date line is still empty", now.date, "")

# The right button opens the menu at the pointer wherever it is pressed.
menus = atspi_listen("menu-events", program.pid, 30)
wait_for_file(menus.out, 5, "^listening") or bail_out("AT-SPI did not listen for the menu")


def menus_opened():
    return [l.split("\t", 1)[1] for l in read_lines(menus.out) if l.startswith("open\t")]


def menu_at(where, x, y):
    px, py = x + cx, y + cy
    opened = len(menus_opened())
    run("xdotool", "mousemove", str(px), str(py), "click", "3")
    try:
        _, mx, my, mw, mh = poll(3, popup_open, program)[0]
    except Fail:
        not_ok("right button over %s opens the menu" % where, "no popup window appeared")
        return
    verdict(abs(mx - px) <= 2 and abs(my - py) <= 2,
            "right button over %s opens the menu with its corner at the pointer (%d,%d for %d,%d)"
            % (where, mx, my, px, py))
    verdict(60 <= mw <= 400 and 90 <= mh <= 300, "the menu's size fits %d items (%d x %d)" % (MOOD_ITEMS, mw, mh))

    def another_menu():
        if len(menus_opened()) <= opened:
            raise Fail("no menu showed in the accessibility tree")
    if check("AT-SPI: the menu shows in the accessibility tree", poll, 3, another_menu):
        check_eq("AT-SPI: the menu's items, in order", menus_opened()[-1], MENU_ITEMS)
    run("xdotool", "key", "Escape")
    check("Escape closes the menu", poll, 3, popup_closed, program)


menu_at("the picture", 60, 60)
menu_at("the clock line", 200, 100)
menu_at("bare window", 200, 5)
# Stop listening before closing: a client that reads the tree as the window goes can crash the
# program, and this check is about the close key.
end(menus)

# Alt+F4, the window manager's close key, ends the program with code 0.
run("xdotool", "windowactivate", "--sync", str(W))
run("xdotool", "key", "alt+F4")
check_eq("Alt+F4 exits with code 0", program.wait_exit(5), 0)

finish()
