#!/bin/bash
# A settings file that is damaged, huge or no file at all never keeps the program from
# starting: one start per case, with win.ini made for it and a faked clock. In each case the
# window shows within a few seconds, the clock line reads the form that the readable part of
# the file gives (the defaults where nothing is readable), the clock still ticks three seconds
# after the start, and closing the window ends the program with code 0.
. "$(dirname "$0")/lib.sh"

SS='[0-5][0-9]'
BAD=$(printf '\xef\xbf\xbd')  # U+FFFD, what a byte that no encoding reads shows as
INI=$E2E_TMP/config/win.ini
# A settings file of the system's, with a 24-hour clock: the cases where win.ini in the user's
# directory is no readable file show that it still hides this one, as the first win.ini found
# is the one taken.
SYSTEM=$E2E_TMP/system-config
mkdir -p "$SYSTEM"
printf '[intl]\r\niTime=1\r\niTLZero=1\r\n' >"$SYSTEM/win.ini"

# Each maker writes $INI for its case.
none() {
    :  # the user has no win.ini: the system's is read, which the cases below must hide
}
garbage() {
    # Four kilobytes of fixed pseudo-random bytes, NULs and stray line ends among them.
    "$PYTHON" -c 'import random, sys; r = random.Random(1996); sys.stdout.buffer.write(bytes(r.randrange(256) for _ in range(4096)))' >"$INI"
}
bytes_of_no_encoding() {
    # 80 and FF, FD, and 81 before a lone LF are neither UTF-8 nor Shift-JIS (81 is a Shift-JIS
    # lead byte, and LF is no trail byte): each reads as U+FFFD, and the line end after the 81
    # still ends its line, so iTLZero is read.
    printf '[intl]\r\ns1159=\x80\xff\r\nsTime=\xfd\r\n; \x81\niTLZero=1\r\n' >"$INI"
}
megabyte_line() {
    # Only the whole lines within the first 64 KiB are read: the key before the megabyte line
    # counts, the one after it is never seen.
    {
        printf '[intl]\r\niTimePrefix=1\r\nsLong='
        head -c $((1024 * 1024)) /dev/zero | tr '\0' x
        printf '\r\niTime=1\r\n'
    } >"$INI"
}
no_intl_section() {
    # Keys before any section, in another section and in one whose name only begins with intl.
    printf 'iTime=1\r\n[windows]\r\niTime=1\r\n[intl2]\r\niTime=1\r\n[ international ]\r\niTime=1\r\n' >"$INI"
}
repeated_keys() {
    # The first iTime wins, also over the one in the repeated section, which adds iTLZero.
    printf '[intl]\r\niTime=1\r\niTime=0\r\n[other]\r\n[INTL]\r\niTime=0\r\niTLZero=1\r\n' >"$INI"
}
directory() {
    mkdir "$INI" && printf '[intl]\r\niTime=1\r\n' >"$INI/win.ini"
}
fifo() {
    mkfifo "$INI"  # nothing ever opens it for writing
}
link_to_dev_zero() {
    ln -s /dev/zero "$INI"
}

# what it shows | maker | start | clock line
rows=(
    "no win.ini of the user's: the system's is read|none|2025-03-03 09:05:07|09:05:$SS"
    "binary garbage gives the defaults|garbage|2025-03-03 09:05:07|9:05:$SS am"
    "bytes of no encoding show as U+FFFD, and the lines after them are read|bytes_of_no_encoding|2025-03-03 09:05:07|09${BAD}05${BAD}$SS $BAD$BAD"
    "a megabyte line: the key before it is read, the one after it is not|megabyte_line|2025-03-03 14:05:07|pm 2:05:$SS"
    "no [intl] section gives the defaults|no_intl_section|2025-03-03 14:05:07|2:05:$SS pm"
    "repeated keys: the first one wins|repeated_keys|2025-03-03 09:05:07|09:05:$SS"
    "a directory named win.ini gives the defaults|directory|2025-03-03 14:05:07|2:05:$SS pm"
    "a FIFO named win.ini gives the defaults at once|fifo|2025-03-03 14:05:07|2:05:$SS pm"
    "win.ini linked to /dev/zero gives the defaults|link_to_dev_zero|2025-03-03 14:05:07|2:05:$SS pm"
)

for row in "${rows[@]}"; do
    IFS='|' read -r what maker start want <<<"$row"
    echo "# $what"
    rm -rf "$INI"
    "$maker"
    fake_time "$start"
    started=$(now_ms)
    start_porukari "${FAKE_TIME_ENV[@]}" "XDG_CONFIG_DIRS=$SYSTEM"
    main_window 5
    got=$(first_tick_text)
    check_match "$what: the clock line reads /$want/" "$got" "$want"
    # Still there three seconds after the start, and the clock has gone on in the same form.
    wait_three_seconds() { [ $(($(now_ms) - started)) -ge 3000 ]; }
    poll 4 wait_three_seconds >/dev/null
    if alive "$PORUKARI_PID" && main_lines 3 && [ "$CLOCK_LINE" != "$got" ]; then
        check_match "... 3 s after the start it still runs and ticks ($got, now $CLOCK_LINE)" "$CLOCK_LINE" "$want"
    else
        not_ok "... 3 s after the start it still runs and ticks" "$(tail -n 20 "$PORUKARI_LOG")"
    fi
    wmctrl -i -c "$W"
    wait_exit 5
    check_eq "... closing the window exits with code 0" "${PORUKARI_RC:-still running}" 0
    stop_porukari
done

finish
