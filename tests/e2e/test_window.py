#!/usr/bin/python3
"""The main window as the window manager sees it: its fixed outer size, its place at the first
show, its names, class and icon, staying on top, refusing to grow, minimising and restoring, and
closing through the window manager. One program start serves every check."""
from e2e import *

# On the 1st of a month the greeting of the day is the application title, which the window
# manager shows as the icon name.
DAY = "2025-03-01 10:20:30"
EXPECTED_TITLE = "今月もガンバロ♪"

first_map = first_map_watch()
program = Program(fake_time(DAY))
W = program.main_window()
if not holds(poll, 2, has_frame_extents, W):
    bail_out("openbox gave the window no frame extents")

# outer size: as the X events told it at the first map, and every change in the 0.3 s after
check_eq("outer size with the frame is 376 x 155 at the first map, and stays so", first_map.outer_sizes(),
         ["%dx%d" % (OUTER_W, OUTER_H)])
first_map.check_white()

hints = run("xprop", "-id", str(W), "WM_NORMAL_HINTS")
size_hint = lambda which: (re.search(which + r" size: (\d+ by \d+)", hints) or [None, None])[1]
_, _, cw, ch = client_geometry(W)
check_eq("size hints: minimum = maximum = the client size", (size_hint("minimum"), size_hint("maximum")),
         ("%d by %d" % (cw, ch),) * 2)
check("Motif hints: move, minimise and close, no resize; no resize handles; no maximise, which openbox "
      "leaves out of the allowed actions", poll, 2, frame_offers_what_acts, W)

x, y, _, _ = outer_geometry(W)
check_eq("the frame is centred on the screen at the first show", (x, y),
         ((SCREEN_W - OUTER_W) // 2, (SCREEN_H - OUTER_H) // 2))

check_match("stays on top (_NET_WM_STATE_ABOVE)", prop(W, "_NET_WM_STATE"), ".*_NET_WM_STATE_ABOVE.*")
check_eq("WM_CLASS is porukari, Porukari", prop(W, "WM_CLASS"), '"porukari", "Porukari"')

# names: the caption is the window's own, the icon name is the application title
check_eq("caption ポルカリ, icon name the greeting of the 1st", names(W), names_for(EXPECTED_TITLE))


def icon_32():
    """_NET_WM_ICON holds one or more images as width, height, then ARGB pixels; one must be
    32 x 32, black drawing on a transparent ground."""
    values = [int(v) for v in re.findall(r"\d+", run("xprop", "-id", str(W), "-notype", "-f", "_NET_WM_ICON", "32c",
                                                       "_NET_WM_ICON").partition("=")[2])]
    sizes, at, dark, clear = [], 0, 0, 0
    while at + 2 <= len(values):
        w, h = values[at], values[at + 1]
        sizes.append("%dx%d" % (w, h))
        if (w, h) == (32, 32):
            for argb in values[at + 2:at + 2 + 1024]:
                if argb >> 24 == 0:
                    clear += 1
                elif argb & 0xFFFFFF < 0x808080:
                    dark += 1
        at += 2 + w * h
    if not (dark and clear):
        raise Fail("sizes %s: %d dark, %d transparent of the 32 x 32" % (" ".join(sizes), dark, clear))


check("_NET_WM_ICON holds a 32 x 32 image, dark drawing on a transparent ground", icon_32)

# Another window activated (and so raised) later stays below.
helper, other = activate_another_window()
check("stays above a window activated after it", above, W, other)
end(helper)

# Neither a border drag nor a resize request nor maximising changes the size.
x, y, w, h = outer_geometry(W)
run("xdotool", "mousemove", str(x + w - 1), str(y + h - 1), "mousedown", "1", "mousemove", str(x + w + 150),
    str(y + h + 120), "mousemove", str(x + w + 200), str(y + h + 200), "mouseup", "1")
check("a border drag leaves 376 x 155", size_stays, W, 1)
run("wmctrl", "-i", "-r", str(W), "-e", "0,-1,-1,600,400")
check("a resize request leaves 376 x 155", size_stays, W, 1)
run("wmctrl", "-i", "-r", str(W), "-b", "add,maximized_vert,maximized_horz")
check("maximising leaves 376 x 155", size_stays, W, 1)
run("wmctrl", "-i", "-r", str(W), "-b", "remove,maximized_vert,maximized_horz")

# Minimise and restore: the window goes, its icon carries the title, and it comes back where it was.
before = outer_geometry(W)[:2]
run("xdotool", "windowminimize", str(W))
check("minimising hides the window", poll, 3, hidden, W)
check_eq("the minimised window's icon name is the title", prop(W, "WM_ICON_NAME"), '"%s"' % EXPECTED_TITLE)
run("wmctrl", "-i", "-a", str(W))
check("restoring shows it again", poll, 3, shown, W)


def at_before():
    now = outer_geometry(W)[:2]
    if now != before:
        raise Fail("at %d %d, was at %d %d" % (now + before))


# openbox animates the restore from the icon's place: wait for the window to settle.
check("restored at the same place", poll, 2, at_before)

check_eq("caption and icon name are unchanged after all that", names(W), names_for(EXPECTED_TITLE))
check_eq("closing through the window manager exits with code 0", program.close(), 0)

finish()
