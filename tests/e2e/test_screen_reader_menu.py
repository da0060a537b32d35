#!/usr/bin/python3
"""What a screen reader finds of the window and its menu, read and worked through AT-SPI as Orca
does: the main window is a frame named by its caption, the labels' text reads through the text
interface, and while the right-button menu is open its six items are in the tree, named by their
captions. The reader moves through them with the keys, hearing each item as it takes the focus,
and chooses one with Return or through the item's action: the mood then applies as with the
mouse, the menu closes, and a failing mood's error box does not hold the reader's call up."""
from e2e import *

MONDAY = "2025-03-03 09:15:00"
ITEMS = ["元気！！", "困った･･･", "あうっ！", "むかっ！", "ぐぅ･･･", "ルン♪"]
# mood, its item, the date line it writes on the Monday
PRESSED = (4, "むかっ！", "  月曜日")
KEYED = (2, "困った･･･", "3/3/25")
MISSING = (1, "元気！！", "2.bmp")


def open_menu():
    """Opens the menu with the right button over bare window; raises Fail when it does not map."""
    cx, cy, _, _ = client_geometry(W)
    run("xdotool", "mousemove", str(cx + BARE_X), str(cy + BARE_Y), "click", "3")
    try:
        poll(3, popup_open, program)
    except Fail:
        raise Fail("the menu did not open") from None


def menu_in_tree():
    """The open menu's items as the tree shows them: [(name, actions)]."""
    rc, out, err = atspi("menu", program.pid, 3)
    if rc != 0:
        raise Fail(err.strip())
    return [tuple(row.split("\t")) for row in out.splitlines()]


def application_children():
    return [tuple(row.split("\t", 1)) for row in atspi("windows", program.pid, 3)[1].splitlines()]


def no_menu_in_tree():
    if any(role == "popup menu" for role, _ in application_children()):
        raise Fail("a menu is still among the application's children")


def as_with_the_mouse(n, shown):
    """The picture and the date line show as when mood n is chosen with the mouse (another mood
    first, so that the mouse's choice changes them)."""
    choose_mood(program, 6 if n != 6 else 1)
    choose_mood(program, n)
    time.sleep(0.3)
    mouse = client_shot(W)
    for what, area in (("picture", (4, 4, 124, 60)), ("date line", DATE_AREA)):
        d = differing(shown.crop(*area), mouse.crop(*area))
        if d:
            raise Fail("the %s differs from the mouse's choice in %d pixels" % (what, d))


copy_pictures()
remove_win_ini()
program = Program(fake_time(MONDAY))
W = program.main_window()
first_tick_text(program)

windows = application_children()
check_eq("the main window is the application's one child, a frame named ポルカリ", windows, [("frame", CAPTION)])


def texts_read(want_date):
    rc, out, err = atspi("texts", program.pid, 3)
    date, clock = (out.splitlines() + ["", ""])[:2]
    shown = lines(program)
    if (date, clock) != (shown.date, shown.clock) or date != want_date or not clock:
        raise Fail("the text interface reads '%s' and '%s'; the names are '%s' and '%s'"
                   % (date, clock, shown.date, shown.clock))


# --- the item's action ---------------------------------------------------------------------
n, item, date = PRESSED
try:
    open_menu()
    check_eq("while the menu is open, its six items are in the tree, named by their captions, each with a "
             "Press action", menu_in_tree(), [(name, "Press") for name in ITEMS])
    check_eq("the menu follows the main window among the application's children",
             [role for role, _ in application_children()], ["frame", "popup menu"])
    rc, out, err = atspi("press", program.pid, item, 3)
    check_match("Press on %s returns at once (within 2 s)" % item, out + err, r"pressed [01]\.\d+\n")
    check("... and closes the menu", poll, 3, popup_closed, program)
    check("... which leaves the tree", poll, 3, no_menu_in_tree)
    check_eq("... and writes the date line of the mood", wait_line(program, "date", date), date)
    time.sleep(0.3)
    check("... and shows its picture and date line as the mouse's choice does", as_with_the_mouse, n,
          client_shot(W))
except Fail as e:
    not_ok("the menu through its action", str(e))

check("the labels' text interface reads what they show", texts_read, date)

# --- the keys ------------------------------------------------------------------------------
n, item, date = KEYED
listener = atspi_listen("focus-events", program.pid, 20)
wait_for_file(listener.out, 5, "^listening")
try:
    open_menu()
    menu_in_tree()
    time.sleep(0.3)  # keys pressed before the menu grabs the keyboard would go to the main window
    for _ in range(n):
        run("xdotool", "key", "Down")
        time.sleep(0.1)

    def heard():
        got = [line.split("\t", 1)[1] for line in read_lines(listener.out) if line.startswith("focus\t")]
        if got != ITEMS[:n]:
            raise Fail("heard %s" % got)

    check("Down %d times: the reader hears each item as it takes the focus" % n, poll, 3, heard)
    run("xdotool", "key", "Return")
    check("Return closes the menu", poll, 3, popup_closed, program)
    check_eq("... and writes %s's date line" % item, wait_line(program, "date", date), date)
except Fail as e:
    not_ok("the menu through the keys", str(e))
end(listener)

# --- a mood that fails ---------------------------------------------------------------------
n, item, picture = MISSING
os.remove(os.path.join(RUN, picture))
try:
    open_menu()
    rc, out, err = atspi("press", program.pid, item, 3)
    check_match("Press on %s, whose picture is missing, returns at once (within 2 s, the box still open)" % item, out + err,
                r"pressed [01]\.\d+\n")
    check("... and the error box shows", poll, 3, wait_error_box, program)
    run("xdotool", "key", "Return")
except Fail as e:
    not_ok("a failing mood through the item's action", str(e))

finish()
