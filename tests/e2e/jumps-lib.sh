# Helpers of the end-to-end tests that set the program's clock while it runs and that hand it
# hostile settings files; sourced after lib.sh.
#
# The movable clock is libfaketime reading an offset from a file on every call
# (FAKETIME_TIMESTAMP_FILE with FAKETIME_NO_CACHE): the program's wall clock is the real one
# plus that offset, and writing a new offset sets its clock while it runs, as `date -s` would
# set the machine's. Monotonic time stays real, so the program's timers keep real time. Each
# change of the offset is logged with the real time it was made, for the scripts to judge the
# record of the clock line against.

# The offset file and the log of its changes: "REAL-EPOCH OFFSET WHAT" lines.
CLOCK_FILE=$E2E_TMP/faketime.rc
CLOCK_LOG=$E2E_TMP/clock.log
CLOCK_OFFSET=0

# The environment that gives the program the movable clock, in UTC so that the faked hours
# are what the scripts compute. FAKETIME must not be set: it would win over the file.
MOVABLE_CLOCK_ENV=("LD_PRELOAD=$FAKETIME_LIB" "FAKETIME_TIMESTAMP_FILE=$CLOCK_FILE" "FAKETIME_NO_CACHE=1"
    "DONT_FAKE_MONOTONIC=1" "NO_FAKE_STAT=1" "TZ=UTC")

# The real time as seconds since the epoch, to the nanosecond.
real_now() {
    date +%s.%N
}

# utc_epoch 'YYYY-MM-DD hh:mm:ss': that UTC time in seconds since the epoch.
utc_epoch() {
    date -u -d "$1" +%s
}

# calc EXPRESSION: the value of an arithmetic expression on fractional seconds, to the ms.
calc() {
    awk "BEGIN {printf \"%.3f\", $1}"
}

# set_clock_offset OFFSET WHAT: from now on the program's clock is the real one plus OFFSET
# seconds. The file is replaced whole, so libfaketime never reads it half written (it would
# then fall back to the real time for that call).
set_clock_offset() {
    CLOCK_OFFSET=$1
    printf '%+.3f\n' "$1" >"$CLOCK_FILE.new"
    mv -f "$CLOCK_FILE.new" "$CLOCK_FILE"
    echo "$(real_now) $1 $2" >>"$CLOCK_LOG"
}

# start_clock_at 'YYYY-MM-DD hh:mm:ss': sets the offset so that the faked clock reads that time
# now, keeping the real clock's fraction of a second: the two clocks' seconds begin together
# until a jump by a fraction of a second moves them apart.
start_clock_at() {
    local now
    now=$(date +%s)
    set_clock_offset "$(($(utc_epoch "$1") - now))" "start at $1"
}

# jump_clock SECONDS WHAT: moves the faked clock by SECONDS (fractional, either way).
jump_clock() {
    set_clock_offset "$(calc "$CLOCK_OFFSET + $1")" "$2"
}

# faked_now: the program's clock now, as seconds since the epoch.
faked_now() {
    calc "$(real_now) + $CLOCK_OFFSET"
}

# wait_for_faked_fraction FRACTION: waits until the faked clock is FRACTION (0..1) into a
# second, at least 50 ms from now: the moment a step of the test is meant to happen, far from
# any tick.
wait_for_faked_fraction() {
    local wait
    wait=$(awk -v now="$(faked_now)" -v want="$1" 'BEGIN {
        d = want - (now - int(now)); while (d < 0.05) d += 1; printf "%.3f", d }')
    sleep "$wait"
}

# wait_until REAL-EPOCH: waits until the real clock passes that time (the end of a stretch of
# watching that another process records).
wait_until() {
    local wait
    wait=$(calc "$1 - $(real_now)")
    awk -v w="$wait" 'BEGIN {exit !(w > 0)}' && sleep "$wait"
    return 0
}

# line_colours FILE GEOMETRY: "red=N dark=M", how many pixels of WxH+X+Y in FILE are clearly
# red (as clRed text draws) and how many dark (as black text draws); the antialiased edges
# between them and the white ground count as neither.
line_colours() {
    convert "$1" -crop "$2" +repage -depth 8 txt:- 2>/dev/null | awk '
        match($0, /\(([0-9]+),([0-9]+),([0-9]+)/) {
            split(substr($0, RSTART + 1, RLENGTH - 1), c, ",")
            if (c[1] >= 180 && c[2] <= 90 && c[3] <= 90) red++
            else if (c[1] <= 90 && c[2] <= 90 && c[3] <= 90) dark++
        }
        END {printf "red=%d dark=%d\n", red, dark}'
}

# date_line_colours WINDOW: line_colours of the date line as the screen shows it now. The line
# reaches past the window's right edge into the scroll area: only the part left of the
# vertical scroll bar is looked at.
date_line_colours() {
    local x y w h cx cw shot=$E2E_TMP/date-line.png
    main_lines 3 || { echo "no date line on the screen"; return 1; }
    read -r x y w h <<<"$DATE_BOX"
    [ -n "$h" ] || { echo "no date line on the screen"; return 1; }
    read -r cx _ cw _ <<<"$(client_geometry "$1")"
    [ $((x + w)) -le $((cx + cw - 20)) ] || w=$((cx + cw - 20 - x))
    [ "$w" -gt 0 ] || { echo "the date line starts right of the window"; return 1; }
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$shot" 2>/dev/null || { echo "no screenshot"; return 1; }
    line_colours "$shot" "${w}x${h}+0+0"
}

# date_line_is TEXT: the date line reads TEXT now.
date_line_is() {
    main_lines 3 || return 1
    [ "$DATE_LINE" = "$1" ] || { echo "the date line reads '$DATE_LINE'"; return 1; }
}
