#!/usr/bin/python3
"""Nothing in the window changes with its activation, so nothing is drawn for it: while the
menu opens and closes and another window takes the focus and gives it back, the X server reports
drawing in the client only where the menu lay over it and in the clock line as it ticks."""
from e2e import *

DAMAGEWATCH = os.environ.get("DAMAGEWATCH", "")
if not os.access(DAMAGEWATCH, os.X_OK):
    bail_out("DAMAGEWATCH names no watcher: %r" % DAMAGEWATCH)

program = Program()
W = program.main_window()
# After the first tick the clock line is wider than the window and the scroll bars have come:
# from then on only the clock line changes. (The accessibility tree is not read, so that the
# program runs as it does without a screen reader.)
time.sleep(2.5)
cx, cy, cw, ch = client_geometry(W)
# The clock line in client coordinates, from its left edge to the window's, with what its glyphs
# ink below the line.
clock_area = (136, 64, cw - 136, 64 + 8)
# The menu's first opening, which makes its window, comes before the watch.
run("xdotool", "mousemove", str(cx + BARE_X), str(cy + BARE_Y), "click", "3")
poll(3, popup_open, program)
time.sleep(1.1)
run("xdotool", "key", "Escape")
poll(3, popup_closed, program)
time.sleep(0.3)
out = os.path.join(TMP, "damage.out")
with open(out, "w") as f:
    watcher = start_helper(DAMAGEWATCH, str(W), "30", stdout=f, stderr=subprocess.STDOUT)
wait_for_file(out, 5, "^ready")
started = time.monotonic()
steps = []


def step(what):
    steps.append((what, int((time.monotonic() - started) * 1000)))
menus = []  # where each menu lay, in client coordinates


def open_and_close_menu(close):
    run("xdotool", "mousemove", str(cx + BARE_X), str(cy + BARE_Y), "click", "3")
    _, px, py, pw, ph = poll(3, popup_open, program)[0]
    menus.append((px - cx, py - cy, pw, ph))
    step("menu open")
    time.sleep(0.3)  # as a person looks at it: a key pressed before the menu holds the keyboard goes to the window
    close()
    poll(3, popup_closed, program)
    step("menu closed")
    time.sleep(0.5)


def escape():
    run("xdotool", "key", "Escape")


def click_outside():
    run("xdotool", "mousemove", "5", "5", "click", "1")


check("the menu opens and closes with Escape", open_and_close_menu, escape)
check("the menu opens and closes with a click elsewhere", open_and_close_menu, click_outside)
# Another window takes the focus, away from the window's place so that nothing is uncovered,
# and gives it back.
helper, other = activate_another_window("200x100+0+0")


def active_is(window):
    if active_window() != window:
        raise Fail("the active window is %s" % active_window())


step("other active")
run("wmctrl", "-i", "-a", str(W))
check("the window takes it back", poll, 3, active_is, W)
step("active again")
end(helper)
time.sleep(1.2)  # a tick or so after it all
end(watcher)


def inside(r, area):
    x, y, w, h = r
    ax, ay, aw, ah = area
    return ax <= x and ay <= y and x + w <= ax + aw and y + h <= ay + ah


def bounds(rects):
    x0 = min(r[0] for r in rects)
    y0 = min(r[1] for r in rects)
    return (x0, y0, max(r[0] + r[2] for r in rects) - x0, max(r[1] + r[3] for r in rects) - y0)


drawn = [tuple(map(int, line.split())) for line in read_lines(out) if re.fullmatch(r"\d+( -?\d+){4}", line)]
cells = [d for d in drawn if inside(d[1:], clock_area)]


def explained(d):
    """Drawn where the menu lay, or in the clock line; or both at once: where the menu lay over
    cells that ticked meanwhile, those cells are painted again with it, and Qt copies the two in
    one request clipped to them, which the X server reports as the box around both."""
    r = d[1:]
    if inside(r, clock_area) or any(inside(r, m) for m in menus):
        return True
    ticked = [c[1:] for c in cells if c[0] <= d[0]]
    return bool(ticked) and any(inside(r, bounds([m] + ticked)) for m in menus)


elsewhere = [d for d in drawn if not explained(d)]
# Qt still sends its whole client to the X server once around the first watched closing (what
# it holds, nothing painted anew): that is only told. From the second opening on nothing of the
# kind may come.
second = [t for what, t in steps if what == "menu open"][1] - 100
once = [d for d in elsewhere if d[0] < second]
if once:
    say("sent again before the second opening: %s" % once)
elsewhere = [d for d in elsewhere if d[0] >= second]
verdict(not elsewhere, "from the second opening on, drawn in the client only under the menus and in the clock line (%d drawings)" % len(drawn),
        "drawn elsewhere (ms x y w h): %s\nclock line: %s, menus: %s\nsteps (ms): %s\nall drawings: %s"
        % (elsewhere, clock_area, menus, steps, drawn))
finish()
