#!/bin/bash
# Whatever shows the window again shows the second the clock line showed before it, never an
# older one: a window moved over the clock line and away, the menu opened over it and closed,
# the client area scrolled away and back, the window minimised and restored. The clock line
# is scrolled into view, where every second changes what shows. Each case takes a picture of
# the window a moment after a tick, does its thing and takes a second picture within the same
# second: the two must be the same, and the first must differ from the picture a second before
# (the clock ticked).
. "$(dirname "$0")/lib.sh"

start_porukari
main_window
first_tick_text >/dev/null || bail_out "no first tick"
read -r _ _ WIDTH HEIGHT <<<"$(client_geometry "$W")"

# Scrolled to the right end with clicks in the horizontal scroll bar's trough.
for _ in 1 2 3; do
    xdotool mousemove --window "$W" $((WIDTH - 45)) $((HEIGHT - 5)) click 1
    sleep 0.2
done
xdotool mousemove 0 0
sleep 1

# window_shot FILE: the window's pixels as the screen shows them (xwd's dump, whose header is
# the same for the same window).
window_shot() {
    xwd -silent -id "$W" >"$1" 2>/dev/null
}

keep_shots() {
    mkdir -p "$E2E_FAIL_DIR"
    local f
    for f in "${@:2}"; do
        convert "xwd:$f" "$E2E_FAIL_DIR/$1-$(basename "$f").png" 2>/dev/null
    done
}

# wait_into_second: returns 250 ms after the next whole second begins, when its tick is shown.
wait_into_second() {
    local ns
    ns=$(date +%N)
    sleep "$(awk -v n="$ns" 'BEGIN { d = 1.25 - n / 1e9; if (d > 1) d -= 1; printf "%.3f", d }')"
}

# shows_same_second NAME COMMAND...: the command, run within one second, leaves the window as
# it was; a few tries, as a busy machine may push it past the second's end.
shows_same_second() {
    local name=$1 try s0 s1
    shift
    for try in 1 2 3 4 5; do
        wait_into_second
        window_shot "$E2E_TMP/before-tick"
        wait_into_second
        s0=$(date +%s)
        window_shot "$E2E_TMP/after-tick"
        "$@" >/dev/null 2>&1
        window_shot "$E2E_TMP/again"
        s1=$(date +%s)
        [ "$s0" = "$s1" ] || continue
        if cmp -s "$E2E_TMP/before-tick" "$E2E_TMP/after-tick"; then
            keep_shots "$name" "$E2E_TMP/before-tick" "$E2E_TMP/after-tick"
            echo "the window did not change at the second $s0"
            return 1
        fi
        cmp -s "$E2E_TMP/after-tick" "$E2E_TMP/again" && return 0
        keep_shots "$name" "$E2E_TMP/after-tick" "$E2E_TMP/again"
        echo "the window showed other pixels after $name than just before, within the second $s0"
        return 1
    done
    echo "no try stayed within one second"
    return 1
}

# A window of the window manager's kind, above others as the program is, parked away from it.
start_helper xmessage -geometry 300x120+0+0 'over the clock'
poll 10 xdotool search --onlyvisible --class '^Xmessage$' >/dev/null || bail_out "xmessage did not show"
other=$(xdotool search --onlyvisible --class '^Xmessage$' | head -n1)
wmctrl -i -r "$other" -b add,above
wmctrl -i -a "$other"
read -r cx cy _ _ <<<"$(client_geometry "$W")"
park_x=$((cx + WIDTH + 50))
xdotool windowmove "$other" "$park_x" "$cy"
sleep 0.5

over_and_away() {
    xdotool windowmove --sync "$other" "$((cx + 20))" "$((cy + 60))"
    sleep 0.1
    xdotool windowmove --sync "$other" "$park_x" "$cy"
    sleep 0.1
}
check "a window moved over the clock line and away leaves it showing its second" \
    shows_same_second window over_and_away

menu_over_and_closed() {
    # At the middle of the clock line, so that the menu covers the seconds.
    xdotool mousemove $((cx + WIDTH / 2)) $((cy + 70)) click 3
    sleep 0.2
    xdotool key Escape
    xdotool mousemove 0 0
    sleep 0.2
}
check "the menu opened over the clock line and closed leaves it showing its second" \
    shows_same_second menu menu_over_and_closed

scrolled_away_and_back() {
    # One xdotool for all, as each start of it takes a moment.
    xdotool mousemove --window "$W" 20 $((HEIGHT - 5)) click 1 sleep 0.1 \
        mousemove --window "$W" $((WIDTH - 45)) $((HEIGHT - 5)) click 1 sleep 0.05 click 1 sleep 0.05 \
        mousemove 0 0 sleep 0.1
}
check "scrolling away from the clock line and back shows its second" \
    shows_same_second scroll scrolled_away_and_back

minimised_and_restored() {
    xdotool windowminimize "$W"
    poll 1 hidden || return 1
    wmctrl -i -a "$W"
    poll 1 shown || return 1
    sleep 0.15
}
check "minimising and restoring the window shows the clock line's second" \
    shows_same_second minimise minimised_and_restored

finish
