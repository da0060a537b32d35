#!/usr/bin/python3
"""On a screen smaller than the window (ctest gives this test a screen of 300 x 120), the first
show puts the window at the top-left corner instead of a negative place, and the size lock still
holds."""
from e2e import *

program = Program()
W = program.main_window()
if not holds(poll, 2, has_frame_extents, W):
    bail_out("openbox gave the window no frame extents")

check_match("the screen is 300 x 120", re.search(r"-geometry (\S+)", run("xwininfo", "-root"))[1], r"300x120\+0\+0")
x, y, w, h = outer_geometry(W)
check_eq("the frame's top-left corner is at 0, 0", (x, y), (0, 0))
check_eq("the outer size is still 376 x 155", (w, h), (OUTER_W, OUTER_H))

finish()
