#!/bin/bash
# The first seconds of a run and what the window shows: empty lines and the starting picture
# until the first tick about a second after the window maps, then the clock line; the scroll
# bar that the wide clock line brings and no black left anywhere; the accessibility tree; the
# right-button menu over the picture, the clock line and bare window; Alt+F4.
. "$(dirname "$0")/lib.sh"

CLOCK_12='(1[0-2]|[1-9]):[0-5][0-9]:[0-5][0-9] (am|pm)'
START_PICTURE="$SRC/resources/start.bmp"
MENU_ITEMS='元気！！|困った･･･|あうっ！|むかっ！|ぐぅ･･･|ルン♪'

# start_at_phase MS: starts the program MS milliseconds after a whole second of the wall clock.
start_at_phase() {
    while [ $(($(now_ms) % 1000)) -lt "$1" ] || [ $(($(now_ms) % 1000)) -gt $(($1 + 50)) ]; do sleep 0.005; done
    start_porukari
}


# first_tick WHEN PHASE [early]: one start at that phase of a second. The first tick comes on
# the whole second nearest to one second after the timer starts: the second after next when the
# program starts late in a second, the next one when it starts early. Either is 0.5 to 1.5 s
# after the window maps, and until then both lines are empty and only the starting picture
# shows. With "early", a client reads the accessibility tree over and over from the start on,
# as a screen reader does; returns 1 when the program did not survive that.
first_tick() {
    local when=$1 phase=$2 early=${3:-} ticker mapped_ms shot_done_ms seen tick tick_ms after differing cw ch
    start_at_phase "$phase"
    local walker=""
    if [ -n "$early" ]; then
        atspi walk-for "$PORUKARI_PID" 5 &
        walker=$!
        e2e_children="$e2e_children $walker"
    fi
    rm -f "$E2E_TMP/mapped"
    atspi first-tick "$PORUKARI_PID" 5 "$E2E_TMP/mapped" >"$E2E_TMP/first-tick.out" 2>"$E2E_TMP/first-tick.err" &
    ticker=$!
    e2e_children="$e2e_children $ticker"
    if ! W=$(wait_window 'ポルカリ' 10) && [ -n "$early" ] && ! alive "$PORUKARI_PID"; then
        wait_exit 1
        not_ok "$when: a client reading the tree during start-up leaves the program running" \
            "the program ended with code $PORUKARI_RC before its window showed"
        kill "$ticker" 2>/dev/null
        return 1
    fi
    [ -n "$W" ] || bail_out "the window ポルカリ did not show within 10 s"
    mapped_ms=$(now_ms)
    touch "$E2E_TMP/mapped"
    if [ -n "$walker" ]; then
        kill "$walker" 2>/dev/null
        ok "$when: a client reading the tree during start-up leaves the program running"
    fi

    # The first look through AT-SPI comes well before the first tick: take the screen at once.
    poll 5 grep -q '^seen ' "$E2E_TMP/first-tick.out" >/dev/null
    client_shot "$W" "$E2E_TMP/before-tick.png"
    shot_done_ms=$(now_ms)
    wait "$ticker"

    seen=$(sed -n 's/^seen [0-9.]* //p' "$E2E_TMP/first-tick.out")
    tick=$(sed -n 's/^tick //p' "$E2E_TMP/first-tick.out")
    tick_ms=$(printf '%s\n' "$tick" | awk '{printf "%.0f", $1 * 1000}')
    check_eq "$when: both lines are empty before the first tick" "$seen" "|"
    if [ -z "$tick" ]; then
        not_ok "$when: the first tick comes 0.5 to 1.5 s after the window maps" "$(cat "$E2E_TMP/first-tick.err")"
        return
    fi
    after=$((tick_ms - mapped_ms))
    check "$when: the first tick comes 0.5 to 1.5 s after the window maps (${after} ms)" \
        test "$after" -ge 500 -a "$after" -le 1500
    check_match "$when: the first tick writes the time" "${tick#* }" "$CLOCK_12"

    if [ "$shot_done_ms" -lt "$tick_ms" ]; then
        convert "$START_PICTURE" "$E2E_TMP/start.png"
        convert "$E2E_TMP/before-tick.png" -crop 124x124+4+4 +repage "$E2E_TMP/picture-area.png"
        differing=$(compare -metric AE "$E2E_TMP/picture-area.png" "$E2E_TMP/start.png" null: 2>&1)
        check_eq "$when: the starting picture shows at 4, 4 before the first tick (pixels differing)" "$differing" 0
        convert "$E2E_TMP/before-tick.png" -fill white -draw 'rectangle 4,4 127,127' "$E2E_TMP/around-picture.png"
        read -r _ _ cw ch <<<"$(client_geometry "$W")"
        check_eq "$when: before the first tick the rest of the window is white" \
            "$(pixels_not_white "$E2E_TMP/around-picture.png" "${cw}x${ch}+0+0")" ""
    else
        ok "$when: the starting picture before the first tick # SKIP the screen was taken after the tick"
    fi
}

# Each start once with a client reading the tree from the very start; if the program does not
# survive that, once more without.
first_tick "started early in a second" 0 early || first_tick "started early in a second" 0
stop_porukari
first_tick "started late in a second" 600 early || first_tick "started late in a second" 600

# After the tick: the clock line passes the right edge, so a horizontal scroll bar shows at the
# bottom; the bare window left of the picture and between the picture and the lines is white.
main_lines
client_shot "$W" "$E2E_TMP/after-tick.png"
read -r _ _ cw ch <<<"$(client_geometry "$W")"
white=$(white_fraction "$E2E_TMP/after-tick.png" "$((cw - 20))x3+0+$((ch - 3))")
check "a scroll bar shows at the bottom (white share of the bottom rows: $white)" \
    awk -v f="$white" 'BEGIN {exit !(f != "" && f < 0.2)}'
check_eq "no black left of the picture (x 0..3, y 0..60)" "$(pixels_not_white "$E2E_TMP/after-tick.png" 4x61+0+0)" ""
check_eq "no black between the picture and the lines (x 130..140, y 0..60)" \
    "$(pixels_not_white "$E2E_TMP/after-tick.png" 11x61+130+0)" ""

# The accessibility tree shows the picture and both lines with their current text.
atspi tree "$PORUKARI_PID" 5 >"$E2E_TMP/tree.out"
read -r cx cy _ _ <<<"$(client_geometry "$W")"
picture=$(awk -F'\t' '$2 == "image" {print $4, $5}' "$E2E_TMP/tree.out")
check_eq "AT-SPI: the picture, 124 x 124 at 4, 4, showing" "$picture" "$((cx + 4)) $((cy + 4)) 124 124 showing"
labels=$(awk -F'\t' '$2 == "label" && $5 == "showing" {n++} END {print n + 0}' "$E2E_TMP/tree.out")
check_eq "AT-SPI: two labels, showing" "$labels" 2
main_lines
check_match "AT-SPI: the clock line holds the time" "$CLOCK_LINE" "$CLOCK_12"
check_eq "AT-SPI: the date line is still empty" "$DATE_LINE" ""

# The right button opens the menu at the pointer wherever it is pressed.
atspi menu-events "$PORUKARI_PID" 30 >"$E2E_TMP/menu.out" 2>&1 &
menu_listener=$!
e2e_children="$e2e_children $menu_listener"
poll 5 grep -q '^listening' "$E2E_TMP/menu.out" >/dev/null || bail_out "AT-SPI did not listen for the menu"
menu_at() {
    local where=$1 px=$(($2 + cx)) py=$(($3 + cy)) opened id x y w h
    opened=$(grep -c '^open' "$E2E_TMP/menu.out")
    xdotool mousemove "$px" "$py" click 3
    if ! poll 3 popup_open >/dev/null; then
        not_ok "right button over $where opens the menu" "no popup window appeared"
        return
    fi
    read -r id x y w h <<<"$(popup_windows | head -n1)"
    check "right button over $where opens the menu with its corner at the pointer ($x,$y for $px,$py)" \
        test $((x - px)) -ge -2 -a $((x - px)) -le 2 -a $((y - py)) -ge -2 -a $((y - py)) -le 2
    check "the menu's size fits six items (${w} x ${h})" test "$w" -ge 60 -a "$w" -le 400 -a "$h" -ge 90 -a "$h" -le 300
    if poll 3 menus_opened_beyond "$opened" >/dev/null; then
        check_eq "AT-SPI: the menu's items, in order" "$(grep '^open' "$E2E_TMP/menu.out" | tail -n1 | cut -f2)" \
            "$MENU_ITEMS"
    else
        not_ok "AT-SPI: the menu's items, in order" "no menu showed in the accessibility tree"
    fi
    xdotool key Escape
    check "Escape closes the menu" poll 3 no_popup_windows
}
menus_opened_beyond() { [ "$(grep -c '^open' "$E2E_TMP/menu.out")" -gt "$1" ]; }
no_popup_windows() { local p; p=$(popup_windows); [ -z "$p" ] || { echo "still open: $p"; return 1; }; }
menu_at "the picture" 60 60
menu_at "the clock line" 200 100
menu_at "bare window" 200 5
# Stop listening before closing: a client that reads the tree as the window goes can crash the
# program, and this check is about the close key.
kill "$menu_listener" 2>/dev/null
wait "$menu_listener" 2>/dev/null

# Alt+F4, the window manager's close key, ends the program with code 0, with the clients
# above still reading the accessibility tree.
xdotool windowactivate --sync "$W" >/dev/null 2>&1
xdotool key alt+F4
wait_exit 5
check_eq "Alt+F4 exits with code 0" "$PORUKARI_RC" 0

finish
