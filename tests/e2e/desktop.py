#!/usr/bin/python3
"""The window under one of the window managers and compositors people run, named by
E2E_DESKTOP (run-under-x -w DESKTOP desktop.py): caption, outer size from the first map,
centring, staying above a newer active window, a resize request and a maximise, minimising and
restoring with the clock still ticking, and closing through the window manager. A row the
desktop cannot do is skipped with the reason, never passed."""
import os
os.environ.setdefault("E2E_NAME", "desktop_" + os.environ.get("E2E_DESKTOP", "openbox"))
from e2e import *

# What the desktop cannot do, and why.
no_placing = no_stacking = no_minimise = no_close = None
# Most window managers refuse a size the hints forbid; weston and icewm (now and then) carry it
# out, and the window takes its own size back at once (within some 20 ms), so a look may catch the
# size they gave for a moment.
keeps_size = size_comes_back if DESKTOP in ("weston", "icewm") else size_stays
if DESKTOP == "weston":
    no_placing = "weston places every window itself"
    no_stacking = "weston's X window manager keeps no _NET_CLIENT_LIST_STACKING and knows no _NET_WM_STATE_ABOVE"
    no_minimise = "weston has no minimise"
    no_close = "weston's X window manager has no _NET_CLOSE_WINDOW, and its headless backend takes no pointer or keys"
wm = window_ids(root_prop("_NET_SUPPORTING_WM_CHECK"))
say("desktop: %s (%s)" % (DESKTOP, prop(wm[0], "_NET_WM_NAME") if wm else "?"))

first_map = first_map_watch()
program = Program()
W = program.main_window(20)
check_eq("maps with the caption ポルカリ", (prop(W, "WM_NAME"), prop(W, "_NET_WM_NAME")), ('"ポルカリ"',) * 2)

first_map.check_white()
check("the frame offers a maximise box only where the window manager allows maximising", poll, 2,
      frame_offers_what_acts, W)

# Outer size: from the X events at the first map where the window manager tells its frame;
# where it does not, the client must keep its first size and the frame as drawn be 376 x 155.
want = "%dx%d" % (OUTER_W, OUTER_H)
if holds(poll, 2, has_frame_extents, W):
    check_eq("outer size 376 x 155 (with _NET_FRAME_EXTENTS) from the first map on", first_map.outer_sizes(), [want])
else:
    check_eq("the client keeps its size from the first map on", len(first_map.client_sizes()), 1)
    check_eq("outer size 376 x 155 (the frame as drawn, no frame extents published)",
             "%dx%d" % visible_frame_size(W), want)

if no_placing:
    skip("centred on the screen", no_placing)
else:
    check_eq("centred on the screen", outer_geometry(W)[:2], ((SCREEN_W - OUTER_W) // 2, (SCREEN_H - OUTER_H) // 2))

if no_stacking:
    skip("stays above a window activated after it", no_stacking)
else:
    helper, other = activate_another_window()
    check("stays above a window activated after it", above, W, other)
    end(helper)

# Resize requests of both kinds: a plain ConfigureRequest and the window manager's message.
run("xdotool", "windowsize", str(W), "600", "400")
check("a resize request (xdotool windowsize) leaves 376 x 155", keeps_size, W, 1)
run("wmctrl", "-i", "-r", str(W), "-e", "0,-1,-1,610,430")
check("a resize request (wmctrl -e) leaves 376 x 155", keeps_size, W, 1)
# A maximise the window manager carries out moves the window to the maximised place, the top-left
# corner of the work area (a frame's border may lie past it); one it refuses leaves it where it was.
if not no_placing:
    x0, y0, _, _ = outer_geometry(W)
run("wmctrl", "-i", "-r", str(W), "-b", "add,maximized_vert,maximized_horz")
check("a maximise leaves 376 x 155", keeps_size, W, 1.5)


def maximised_place():
    x, y, _, _ = outer_geometry(W)
    if "_NET_WM_STATE_MAXIMIZED_VERT" not in prop(W, "_NET_WM_STATE"):
        if (x, y) != (x0, y0):
            raise Fail("not maximised, but moved from %d,%d to %d,%d" % (x0, y0, x, y))
        return "(the window manager does not maximise a window of fixed size)"
    l, r, t, b = frame_extents(W)
    area = [int(v) for v in re.findall(r"-?\d+", root_prop("_NET_WORKAREA"))] or [0, 0]
    wx, wy = area[0], area[1]
    if not (wx - l <= x <= wx and wy - t <= y <= wy):
        raise Fail("maximised at %d,%d; the work area starts at %d,%d" % (x, y, wx, wy))


if no_placing:
    skip("... at the maximised place", no_placing)
else:
    check("... at the maximised place", maximised_place)
run("wmctrl", "-i", "-r", str(W), "-b", "remove,maximized_vert,maximized_horz")
check("and so does restoring from it", keeps_size, W, 1)

if no_minimise:
    skip("minimise and restore", no_minimise)
else:
    run("xdotool", "windowminimize", str(W))
    check("minimising hides the window", poll, 5, hidden, W)
    run("wmctrl", "-i", "-a", str(W))
    check("restoring shows it again", poll, 5, shown, W)
    check("with its size", size_stays, W, 0.5)
    check("and the frame still offers a maximise box only where maximising is allowed", frame_offers_what_acts, W)


def clock_ticks():
    first = first_tick_text(program, 6)
    if not first:
        raise Fail("the clock line stays empty")
    then = next_line(program, "clock", first, 3)
    if not then:
        raise Fail("the clock line stayed '%s'" % first)


check("the clock ticks", clock_ticks)

if no_close:
    skip("closing through the window manager exits with code 0", no_close)
    program.stop()
else:
    check_eq("closing through the window manager exits with code 0", program.close(), 0)

finish()
