#!/bin/bash
# The clock line follows the long time form built from [intl] in win.ini, read once at start:
# one program start per row with its own settings and a faked clock that starts at the row's
# time and runs on. Only hour, minutes, marker and the form are compared: the first tick lands
# a second or two after the faked start.
. "$(dirname "$0")/lib.sh"

SS='[0-5][0-9]'
SJIS_GOGO='\x8c\xdf\x8c\xe3'  # 午後 in Shift-JIS

# what it shows | win.ini [intl] lines, separated by ";" (printf escapes allowed) | start | clock line
rows=(
    "defaults, morning||2025-03-03 09:05:07|9:05:$SS am"
    "defaults, afternoon||2025-03-03 14:05:07|2:05:$SS pm"
    "defaults, midnight is 12 am||2025-03-03 00:00:00|12:00:$SS am"
    "defaults, noon is 12 pm||2025-03-03 12:00:00|12:00:$SS pm"
    "24-hour clock with two-digit hour, morning|iTime=1;iTLZero=1|2025-03-03 09:05:07|09:05:$SS"
    "24-hour clock with two-digit hour, afternoon|iTime=1;iTLZero=1|2025-03-03 14:05:07|14:05:$SS"
    "marker in front, hour still 12-hour|iTimePrefix=1|2025-03-03 14:05:07|pm 2:05:$SS"
    "time separator .|sTime=.|2025-03-03 14:05:07|2\\.05\\.$SS pm"
    "afternoon mark in Shift-JIS|s2359=$SJIS_GOGO|2025-03-03 14:05:07|2:05:$SS 午後"
)

# start_row SETTINGS START: writes win.ini (or none) and starts the program at START.
start_row() {
    local settings=$1 start=$2 lines=() line
    if [ -z "$settings" ]; then
        remove_win_ini
    else
        IFS=';' read -r -a parts <<<"$settings"
        for line in "${parts[@]}"; do lines+=("$(printf '%b' "$line")"); done
        write_win_ini "${lines[@]}"
    fi
    fake_time "$start"
    start_porukari "${FAKE_TIME_ENV[@]}"
}

# next_clock_line OLD: the clock line once it differs from OLD (within 3 s), or nothing.
next_clock_line() {
    local deadline=$(($(now_ms) + 3000))
    while [ "$(now_ms)" -lt $deadline ]; do
        main_lines 3 || return 1
        [ "$CLOCK_LINE" != "$1" ] && { echo "$CLOCK_LINE"; return 0; }
        sleep 0.05
    done
}

seconds_of() { echo "${1##*:}" | grep -o '^[0-9]*' | sed 's/^0//'; }

first=1
for row in "${rows[@]}"; do
    IFS='|' read -r what settings start want <<<"$row"
    start_row "$settings" "$start"
    main_window
    got=$(first_tick_text)
    check_match "$what: $start reads /$want/" "$got" "$want"
    if [ $first = 1 ]; then
        # The faked clock runs on: the next tick shows the next second.
        first=0
        next=$(next_clock_line "$got")
        check_eq "the faked clock runs on: the next tick is one second later ($got, then $next)" \
            "$(seconds_of "$next")" "$((($(seconds_of "$got") + 1) % 60))"
    fi
    stop_porukari
done

# The clock line sizes itself to its text: it widens when 9:59:59 am turns into 10:00:00 am.
remove_win_ini
fake_time '2025-03-03 09:59:58'
start_porukari "${FAKE_TIME_ENV[@]}"
main_window
clock_line_is() { main_lines 3 && [ "$CLOCK_LINE" = "$1" ]; }
seen="9:59:59 am"
poll 4 clock_line_is "9:59:59 am" >/dev/null || seen="no 9:59:59 am"
narrow=$(main_lines 3 && echo "$CLOCK_BOX")
poll 3 clock_line_is "10:00:00 am" >/dev/null && seen="$seen, then 10:00:00 am"
wide=$(main_lines 3 && echo "$CLOCK_BOX")
read -r nx ny nw nh <<<"$narrow"
read -r wx wy ww wh <<<"$wide"
check "the clock line widens from 9:59:59 am ($nw px) to 10:00:00 am ($ww px), keeping its left edge" \
    test "$seen" = "9:59:59 am, then 10:00:00 am" -a "${ww:-0}" -gt "${nw:-0}" -a "$wx $wy" = "$nx $ny"
stop_porukari

# The settings are read once: a changed win.ini has no effect on the running program.
write_win_ini iTime=1 iTLZero=1
fake_time '2025-03-03 14:05:07'
start_porukari "${FAKE_TIME_ENV[@]}"
main_window
got=$(first_tick_text)
check_match "24-hour settings at start: $got" "$got" "14:05:$SS"
write_win_ini iTime=0 sTime=. iTimePrefix=1
next=$(next_clock_line "$got")
next=$(next_clock_line "$next")
check_match "after win.ini changed, two ticks later the clock keeps the old form" "$next" "14:05:$SS"
stop_porukari

finish
