#!/bin/bash
# The greeting of the day is the application title, which the desktop shows as the window's
# icon name: chosen by the day of the month the program starts on, before the window first
# shows, and kept when the program runs past midnight or is minimised. The window's own
# caption stays ポルカリ throughout. One program start per day, with a faked clock.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/moods-lib.sh"

# names: "WM_NAME|_NET_WM_NAME|WM_ICON_NAME|_NET_WM_ICON_NAME" of the main window.
names() {
    printf '%s|%s|%s|%s' "$(prop "$W" WM_NAME)" "$(prop "$W" _NET_WM_NAME)" \
        "$(prop "$W" WM_ICON_NAME)" "$(prop "$W" _NET_WM_ICON_NAME)"
}
names_for() {
    printf '"ポルカリ"|"ポルカリ"|"%s"|"%s"' "$1" "$1"
}

# what it shows | start | greeting
DAYS=(
    "the 1st|1996-06-01 08:00:00|今月もガンバロ♪"
    "the 31st|1996-05-31 12:00:00|今月も終わりっっ♪"
    "28 February|1997-02-28 18:45:00|銀行、行かなきゃ。"
)
for row in "${DAYS[@]}"; do
    IFS='|' read -r what start greeting <<<"$row"
    fake_time "$start"
    start_porukari "${FAKE_TIME_ENV[@]}"
    main_window
    # Read at once: the title is set before the window first shows.
    check_eq "$what ($start): caption ポルカリ, icon name $greeting from the first show" \
        "$(names)" "$(names_for "$greeting")"
    stop_porukari
done

# Past midnight the greeting of the start day stays, also on the icon of the minimised window,
# and with no mood chosen the date line stays empty.
GREETING_12TH='のんびりしたいね'
fake_time '1996-05-12 23:59:58'
start_porukari "${FAKE_TIME_ENV[@]}"
main_window
check_eq "the 12th at 23:59:58: icon name $GREETING_12TH" "$(names)" "$(names_for "$GREETING_12TH")"
clock=""
new_day() { [[ "$clock" == "12:00:"*" am" ]]; }
until new_day; do
    clock=$(next_clock_line "$clock" 4) || break
done
if new_day; then
    check_eq "after midnight ($clock, the 13th) the icon name is still $GREETING_12TH" \
        "$(names)" "$(names_for "$GREETING_12TH")"
    main_lines
    check_eq "after midnight, with no mood chosen, the date line stays empty" "$DATE_LINE" ""
else
    not_ok "the clock reaches midnight" "the clock line reads '$clock'"
fi
hidden() {
    [ "$(map_state "$W")" != IsViewable ] || prop "$W" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN
}
xdotool windowminimize "$W"
check "minimising hides the window" poll 3 hidden
check_eq "minimised, the icon name is still $GREETING_12TH" "$(names)" "$(names_for "$GREETING_12TH")"
stop_porukari

finish
