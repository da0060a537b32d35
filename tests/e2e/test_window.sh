#!/bin/bash
# The main window as the window manager sees it: its fixed outer size, its place at the first
# show, its names, class and icon, staying on top, refusing to grow, minimising and restoring,
# and closing through the window manager. One program start serves every check.
. "$(dirname "$0")/lib.sh"

# On the 1st of a month the greeting of the day is the application title, which the window
# manager shows as the icon name.
DAY='2025-03-01 10:20:30'
EXPECTED_TITLE='今月もガンバロ♪'

OUTER_W=376
OUTER_H=155
SCREEN_W=1280
SCREEN_H=1024

fake_time "$DAY"
watch_first_map
start_porukari "${FAKE_TIME_ENV[@]}"
main_window
poll 2 frame_extents "$W" >/dev/null || bail_out "openbox gave the window no frame extents"

# outer size: as the X events told it at the first map, and every change in the 0.3 s after
check_eq "outer size with the frame is 376 x 155 at the first map, and stays so" "$(outer_sizes_from_first_map)" \
    "${OUTER_W}x$OUTER_H"
check_match "the client area is white from the first map on" "$(nonwhite_at_first_map)" '0 of [0-9]+'

hints=$(xprop -id "$W" WM_NORMAL_HINTS)
min=$(printf '%s\n' "$hints" | sed -n 's/.* minimum size: //p')
max=$(printf '%s\n' "$hints" | sed -n 's/.* maximum size: //p')
read -r _ _ cw ch <<<"$(client_geometry "$W")"
check_eq "size hints: minimum = maximum = the client size" "$min|$max" "$cw by $ch|$cw by $ch"
check_eq "Motif hints: move, minimise, maximise and close, no resize; no resize handles" \
    "$(prop "$W" _MOTIF_WM_HINTS)" "$FIXED_FRAME_MOTIF_HINTS"

read -r x y _ _ <<<"$(outer_geometry "$W")"
check_eq "the frame is centred on the screen at the first show" "$x,$y" \
    "$(((SCREEN_W - OUTER_W) / 2)),$(((SCREEN_H - OUTER_H) / 2))"

check_match "stays on top (_NET_WM_STATE_ABOVE)" "$(prop "$W" _NET_WM_STATE)" '.*_NET_WM_STATE_ABOVE.*'
check_eq "WM_CLASS is porukari, Porukari" "$(prop "$W" WM_CLASS)" '"porukari", "Porukari"'

# names: the caption is the window's own, the icon name is the application title
names() {
    printf '%s|%s|%s|%s' "$(prop "$W" WM_NAME)" "$(prop "$W" _NET_WM_NAME)" \
        "$(prop "$W" WM_ICON_NAME)" "$(prop "$W" _NET_WM_ICON_NAME)"
}
want_names="\"ポルカリ\"|\"ポルカリ\"|\"$EXPECTED_TITLE\"|\"$EXPECTED_TITLE\""
check_eq "caption ポルカリ, icon name the greeting of the 1st" "$(names)" "$want_names"

# _NET_WM_ICON holds one or more images as width, height, then ARGB pixels; one must be 32 x 32,
# black drawing on a transparent ground.
icon_32() {
    xprop -id "$W" -notype -f _NET_WM_ICON 32c _NET_WM_ICON | sed 's/^[^=]*= *//' | tr -d ' ' | tr ',' '\n' |
        awk 'BEGIN {at = 1}
             NR == at {w = $1} NR == at + 1 {h = $1; first = NR + 1; at = at + 2 + w * h; sizes = sizes w "x" h " "}
             w == 32 && h == 32 && NR >= first && NR < first + 1024 {
                 alpha = int($1 / 16777216); rgb = $1 % 16777216
                 if (alpha == 0) clear++; else if (rgb < 8421504) dark++ }
             END {printf "sizes %s: %d dark, %d transparent of the 32 x 32", sizes, dark, clear;
                  exit !(dark > 0 && clear > 0)}'
}
check "_NET_WM_ICON holds a 32 x 32 image, dark drawing on a transparent ground" icon_32

# Another window activated (and so raised) later stays below.
activate_another_window
check "stays above a window activated after it" above_the_other
kill "$HELPER_PID" 2>/dev/null

# Neither a border drag nor a resize request nor maximising changes the size.
read -r x y w h <<<"$(outer_geometry "$W")"
xdotool mousemove $((x + w - 1)) $((y + h - 1)) mousedown 1 mousemove $((x + w + 150)) $((y + h + 120)) \
    mousemove $((x + w + 200)) $((y + h + 200)) mouseup 1
check "a border drag leaves 376 x 155" size_stays 1
wmctrl -i -r "$W" -e 0,-1,-1,600,400
check "a resize request leaves 376 x 155" size_stays 1
wmctrl -i -r "$W" -b add,maximized_vert,maximized_horz
check "maximising leaves 376 x 155" size_stays 1
wmctrl -i -r "$W" -b remove,maximized_vert,maximized_horz

# Minimise and restore: the window goes, its icon carries the title, and it comes back where it was.
read -r x y _ _ <<<"$(outer_geometry "$W")"
before="$x $y"
xdotool windowminimize "$W"
check "minimising hides the window" poll 3 hidden
check_eq "the minimised window's icon name is the title" "$(prop "$W" WM_ICON_NAME)" "\"$EXPECTED_TITLE\""
wmctrl -i -a "$W"
check "restoring shows it again" poll 3 shown
# openbox animates the restore from the icon's place: wait for the window to settle.
at_before() { read -r x y _ _ <<<"$(outer_geometry "$W")"; [ "$x $y" = "$before" ] || { echo "at $x $y, was at $before"; return 1; }; }
check "restored at the same place" poll 2 at_before

check_eq "caption and icon name are unchanged after all that" "$(names)" "$want_names"

wmctrl -i -c "$W"
wait_exit 5
check_eq "closing through the window manager exits with code 0" "$PORUKARI_RC" 0

finish
