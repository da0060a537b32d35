#!/bin/bash
# On a screen smaller than the window, the first show puts the window at the top-left corner
# instead of a negative place, and the size lock still holds.
if [ "${E2E_SMALL_SCREEN:-}" != 1 ]; then
    E2E_SMALL_SCREEN=1 exec "$(dirname "$0")/run-under-x" -s 300x120 "$0" "$@"
fi
. "$(dirname "$0")/lib.sh"

start_porukari
main_window
poll 2 frame_extents "$W" >/dev/null || bail_out "openbox gave the window no frame extents"

check_match "the screen is 300 x 120" "$(xwininfo -root | sed -n 's/^ *-geometry //p')" '300x120\+0\+0'
read -r x y w h <<<"$(outer_geometry "$W")"
check_eq "the frame's top-left corner is at 0, 0" "$x,$y" "0,0"
check_eq "the outer size is still 376 x 155" "${w}x$h" "376x155"

finish
