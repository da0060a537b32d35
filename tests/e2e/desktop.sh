#!/bin/bash
# The window under one of the window managers and compositors people run, named by E2E_DESKTOP
# (run-under-x -w DESKTOP desktop.sh): caption, outer size from the first map, centring,
# staying above a newer active window, a resize request and a maximise, minimising and
# restoring with the clock still ticking, and closing through the window manager. A row the
# desktop cannot do is skipped with the reason, never passed.
DESKTOP=${E2E_DESKTOP:-openbox}
E2E_NAME=desktop_$DESKTOP
. "$(dirname "$0")/lib.sh"

OUTER_W=376
OUTER_H=155
SCREEN_W=1280
SCREEN_H=1024

# What the desktop cannot do, and why.
no_placing="" no_stacking="" no_minimise="" no_close=""
# Most window managers refuse a size the hints forbid; weston carries it out, and the window
# takes its own size back at once, so a look may catch the size weston gave for a moment.
keeps_size=size_stays
case $DESKTOP in
weston)
    keeps_size=size_comes_back
    no_placing="weston places every window itself"
    no_stacking="weston's X window manager keeps no _NET_CLIENT_LIST_STACKING and knows no _NET_WM_STATE_ABOVE"
    no_minimise="weston has no minimise"
    no_close="weston's X window manager has no _NET_CLOSE_WINDOW, and its headless backend takes no pointer or keys"
    ;;
esac
echo "# desktop: $DESKTOP ($(xprop -id "$(xprop -root _NET_SUPPORTING_WM_CHECK | sed 's/.*# //')" -notype _NET_WM_NAME 2>/dev/null | sed 's/.*= //'))"

watch_first_map
start_porukari
main_window 20
check_eq "maps with the caption ポルカリ" "$(prop "$W" WM_NAME)|$(prop "$W" _NET_WM_NAME)" '"ポルカリ"|"ポルカリ"'

check_match "the client area is white from the first map on" "$(nonwhite_at_first_map)" '0 of [0-9]+'

# Outer size: from the X events at the first map where the window manager tells its frame;
# where it does not, the client must keep its first size and the frame as drawn be 376 x 155.
poll 2 frame_extents "$W" >/dev/null
if [ -n "$(frame_extents "$W")" ]; then
    check_eq "outer size 376 x 155 (with _NET_FRAME_EXTENTS) from the first map on" \
        "$(outer_sizes_from_first_map)" "${OUTER_W}x$OUTER_H"
else
    wait "$FIRSTMAP_PID" 2>/dev/null
    client_sizes=$(awk '$1 == "first" || $1 == "then" {print $2 "x" $3}' "$E2E_TMP/firstmap.out" | uniq)
    check_eq "the client keeps its size from the first map on" "$(printf '%s\n' "$client_sizes" | wc -l)" 1
    check_eq "outer size 376 x 155 (the frame as drawn, no frame extents published)" \
        "$(visible_frame_size "$W")" "${OUTER_W}x$OUTER_H"
fi

if [ -n "$no_placing" ]; then
    skip "centred on the screen" "$no_placing"
else
    read -r x y _ _ <<<"$(outer_geometry "$W")"
    check_eq "centred on the screen" "$x,$y" "$(((SCREEN_W - OUTER_W) / 2)),$(((SCREEN_H - OUTER_H) / 2))"
fi

if [ -n "$no_stacking" ]; then
    skip "stays above a window activated after it" "$no_stacking"
else
    activate_another_window
    check "stays above a window activated after it" above_the_other
    kill "$HELPER_PID" 2>/dev/null
fi

# Resize requests of both kinds: a plain ConfigureRequest and the window manager's message.
xdotool windowsize "$W" 600 400
check "a resize request (xdotool windowsize) leaves 376 x 155" $keeps_size 1
wmctrl -i -r "$W" -e 0,-1,-1,610,430
check "a resize request (wmctrl -e) leaves 376 x 155" $keeps_size 1
# A maximise the window manager carries out moves the window to the maximised place, the top-left
# corner of the work area (a frame's border may lie past it); one it refuses leaves it where it was.
[ -z "$no_placing" ] && read -r x0 y0 _ _ <<<"$(outer_geometry "$W")"
wmctrl -i -r "$W" -b add,maximized_vert,maximized_horz
check "a maximise leaves 376 x 155" $keeps_size 1.5
maximised_place() {
    local x y l r t b wx wy
    read -r x y _ _ <<<"$(outer_geometry "$W")"
    if ! prop "$W" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT; then
        [ "$x,$y" = "$x0,$y0" ] || { echo "not maximised, but moved from $x0,$y0 to $x,$y"; return 1; }
        echo "(the window manager does not maximise a window of fixed size)"
        return 0
    fi
    read -r l r t b <<<"$(frame_extents "$W")"
    read -r wx wy _ <<<"$(xprop -root -notype _NET_WORKAREA | sed 's/.*= //; s/,/ /g')"
    [ "$x" -le "${wx:-0}" ] && [ "$x" -ge $((${wx:-0} - l)) ] && [ "$y" -le "${wy:-0}" ] && [ "$y" -ge $((${wy:-0} - t)) ] ||
        { echo "maximised at $x,$y; the work area starts at ${wx:-0},${wy:-0}"; return 1; }
}
if [ -n "$no_placing" ]; then
    skip "... at the maximised place" "$no_placing"
else
    check "... at the maximised place" maximised_place
fi
wmctrl -i -r "$W" -b remove,maximized_vert,maximized_horz
check "and so does restoring from it" $keeps_size 1

if [ -n "$no_minimise" ]; then
    skip "minimise and restore" "$no_minimise"
else
    xdotool windowminimize "$W"
    check "minimising hides the window" poll 5 hidden
    wmctrl -i -a "$W"
    check "restoring shows it again" poll 5 shown
    check "with its size" size_stays 0.5
fi
clock_ticks() {
    local first
    first=$(first_tick_text 6) || { echo "the clock line stays empty"; return 1; }
    sleep 1.2
    main_lines 3 || { echo "the clock line cannot be read"; return 1; }
    [ -n "$CLOCK_LINE" ] && [ "$CLOCK_LINE" != "$first" ] || { echo "the clock line went from '$first' to '$CLOCK_LINE'"; return 1; }
}
check "the clock ticks" clock_ticks

if [ -n "$no_close" ]; then
    skip "closing through the window manager exits with code 0" "$no_close"
    stop_porukari
else
    wmctrl -i -c "$W"
    wait_exit 5
    check_eq "closing through the window manager exits with code 0" "$PORUKARI_RC" 0
fi

finish
