#!/bin/bash
# The six moods of the right-button menu, chosen by keyboard as a user does, with a faked clock:
# each writes the date line in its own pattern and colour and shows its own picture, read back
# through AT-SPI and from the screen. On a Sunday and on a weekday; with another date separator;
# with pictures that are missing or broken, where the error box names the failure, the steps
# before the load stay done and the old picture stays; with an empty and a smaller picture,
# which move no label; and across midnight, where the date line is written again for the new day.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/moods-lib.sh"

RUN="$E2E_TMP/run"
SUNDAY='1996-05-12 15:30:00'
MONDAY='2025-03-03 09:15:00'

# The application title on the 12th, and so the caption of every error box on the Sunday.
TITLE_12TH='のんびりしたいね'

# item | caption | picture | date line on the Sunday | its colour | on the Monday | its colour
MOODS=(
    "1|元気！！|2.bmp|05/12 (日)|red|03/03 (月)|black"
    "2|困った･･･|3.bmp|5/12/96|red|3/3/25|black"
    "3|あうっ！|1.bmp| May  12|red| Mar  3|black"
    "4|むかっ！|4.bmp|  日曜日|red|  月曜日|black"
    "5|ぐぅ･･･|5.bmp|平成 08年|black|令和 07年|black"
    "6|ルン♪|6.bmp| 休憩中。|red| 休憩中。|red"
)

fresh_pictures() {
    rm -f "$RUN"/*.bmp
    cp "$SRC"/pictures/[1-6].bmp "$RUN"/
}

# mood N WANT: chooses mood N and waits for the date line to read WANT; sets GOT to what it
# read last. Fails (saying why) when the menu did not work.
mood() {
    local why
    GOT=""
    why=$(choose_mood "$1") || { GOT="($why)"; return 1; }
    GOT=$(wait_date_line "$2")
}

# every_mood sunday|monday: chooses the six moods in turn and checks the date line of each
# against the table's columns for that day, and with SHOW_PICTURES set also the picture, which
# must differ from the mood's before.
every_mood() {
    local row f n caption picture text colour previous="" at=3 differing
    [ "$1" = monday ] && at=5
    for row in "${MOODS[@]}"; do
        IFS='|' read -r -a f <<<"$row"
        n=${f[0]} caption=${f[1]} picture=${f[2]} text=${f[$at]} colour=${f[$at + 1]}
        mood "$n" "$text"
        check_eq "$DAY: K$n $caption writes '$text'" "$GOT" "$text"
        check "$DAY: K$n $caption shows the date line in $colour" poll 2 date_line_colour_is "$colour"
        [ -n "${SHOW_PICTURES:-}" ] || continue
        check "$DAY: K$n $caption shows $picture in the picture area" poll 2 picture_is "$RUN/$picture"
        cp "$E2E_TMP/picture-now.png" "$E2E_TMP/picture-K$n.png"
        if [ -n "$previous" ]; then
            differing=$(pixels_differing "$E2E_TMP/picture-K$n.png" "$E2E_TMP/picture-K$previous.png")
            check "$DAY: K$n's picture differs from K$previous's ($differing pixels)" test "${differing:-0}" -gt 0
        fi
        previous=$n
    done
}

# --- Sunday, every mood and every failure ----------------------------------------------------

fresh_pictures
remove_win_ini
DAY="Sunday $SUNDAY"
fake_time "$SUNDAY"
start_porukari "${FAKE_TIME_ENV[@]}"
main_window
measure_picture_rows
echo "# the scroll bar leaves $PICTURE_ROWS rows of the picture area visible"
SHOW_PICTURES=1 every_mood sunday

# expect_error_box WHAT MESSAGE: an error box shows MESSAGE, captioned with the day's title.
expect_error_box() {
    local what=$1 message=$2
    if ! wait_error_box 3; then
        not_ok "$what: an error box shows" "only the main window shows"
        return 1
    fi
    check_eq "$what: an error box shows, its caption (WM_NAME) the title of the 12th" \
        "$(caption "$BOX")" "$TITLE_12TH"
    check_eq "$what: the box says '$message'" "$(box_text)" "$message"
}

# close_error_box WHAT: Enter closes the box.
close_error_box() {
    xdotool key Return
    check "$1: Enter closes the box" poll 3 box_gone
}

# A missing picture: the colour of the new mood is set, then the load fails, so the date line
# keeps its text and turns red, and the picture stays.
mood 5 '平成 08年'
rm "$RUN/3.bmp"
choose_mood 2 >/dev/null
if expect_error_box "3.bmp missing, K2 after K5" 'ファイル 3.bmp は開けません。'; then
    main_lines
    check_eq "3.bmp missing: while the box shows the date line keeps K5's text" "$DATE_LINE" '平成 08年'
    # The box is modal: the right button on the main window beside it opens no menu, and Enter
    # still reaches the box afterwards.
    read -r cx cy _ _ <<<"$(client_geometry "$W")"
    px=$((cx + 340)) py=$((cy + 100))
    box_frame=$(outer_geometry "$BOX") || box_frame=$(client_geometry "$BOX")
    read -r fx fy fw fh <<<"$box_frame"
    if [ $px -ge "$fx" ] && [ $px -lt $((fx + fw)) ] && [ $py -ge "$fy" ] && [ $py -lt $((fy + fh)) ]; then
        ok "while the box shows the main window opens no menu # SKIP the box covers the point to press"
    else
        xdotool mousemove $px $py click 3
        # Nothing to wait for: a menu that opens shows within this half second.
        no_menu_within() { ! poll "$1" popup_open >/dev/null || { echo "a menu opened: $(popup_windows)"; return 1; }; }
        check "3.bmp missing: while the box shows the right button on the main window opens no menu" \
            no_menu_within 0.5
        popup_open && xdotool key Escape
    fi
    close_error_box "3.bmp missing"
fi
check "3.bmp missing: the date line has turned red" poll 2 date_line_colour_is red
main_lines
check_eq "3.bmp missing: the date line still reads K5's text" "$DATE_LINE" '平成 08年'
check "3.bmp missing: the picture stays 5.bmp" poll 2 picture_is "$RUN/5.bmp"
tick=$(next_clock_line "$CLOCK_LINE" 3)
check "3.bmp missing: after the box the clock still ticks ('$CLOCK_LINE', then '$tick')" \
    test -n "$tick" -a "$tick" != "$CLOCK_LINE"
mood 3 ' May  12'
check_eq "3.bmp missing: after the box K3 still works" "$GOT" ' May  12'
check "3.bmp missing: K3 shows 1.bmp" poll 2 picture_is "$RUN/1.bmp"

# A broken 6.bmp: the break notice is written before the load, so it stays, in red, over the
# picture of the mood before.
# what | how the file is made
BROKEN=(
    "6.bmp holds text|printf 'no bitmap, just a line of text\\n' >6.bmp"
    "6.bmp has a 108-byte info header|cp 1.bmp 6.bmp && printf '\\x6c' | dd of=6.bmp bs=1 seek=14 conv=notrunc status=none"
)
for row in "${BROKEN[@]}"; do
    IFS='|' read -r what make <<<"$row"
    mood 1 '05/12 (日)'
    check "$what: K1 first shows 2.bmp" poll 2 picture_is "$RUN/2.bmp"
    (cd "$RUN" && eval "$make")
    choose_mood 6 >/dev/null
    if expect_error_box "$what, K6 after K1" 'ビットマップイメージが不正です。'; then
        close_error_box "$what"
    fi
    main_lines
    check_eq "$what: the date line reads the break notice" "$DATE_LINE" ' 休憩中。'
    check "$what: the notice shows in red" poll 2 date_line_colour_is red
    check "$what: the picture stays 2.bmp" poll 2 picture_is "$RUN/2.bmp"
done

# corners: where the lines' top-left corners are (screen), from main_lines.
corners() {
    local x y
    read -r x y _ _ <<<"$DATE_BOX"
    printf 'date line at %s %s, ' "$x" "$y"
    read -r x y _ _ <<<"$CLOCK_BOX"
    printf 'clock line at %s %s' "$x" "$y"
}

# A zero-byte 4.bmp is no failure: an empty picture, the area white, the labels where they were.
main_lines
corners_before=$(corners)
: >"$RUN/4.bmp"
mood 4 '  日曜日'
check_eq "4.bmp empty: K4 writes its date line" "$GOT" '  日曜日'
check_eq "4.bmp empty: no error box" "$(error_box)" ""
check "4.bmp empty: the picture area shows white" poll 2 picture_white
main_lines
check_eq "4.bmp empty: the labels keep their corners" "$(corners)" "$corners_before"
read -r cx cy _ _ <<<"$(client_geometry "$W")"
area=$(atspi tree "$PORUKARI_PID" 3 | awk -F'\t' '$3 == "Image1" {print $2 "|" $4}')
check_eq "4.bmp empty: the picture area keeps 124 x 124 at 4, 4" "${area#*|}" "$((cx + 4)) $((cy + 4)) 124 124"
check_eq "4.bmp empty: AT-SPI still sees the picture area as an image" \
    "${area%%|*}" image

# A mood reads its file each time it is chosen: K3 again, now with a smaller 1.bmp, over K1's
# full picture. The area takes the new size from the same corner, the rest of the old area shows
# the window's white, and the labels stay where they were.
mood 1 '05/12 (日)'
check "before a smaller picture: K1 shows 2.bmp" poll 2 picture_is "$RUN/2.bmp"
convert "$SRC/pictures/1.bmp" -resize '60x40!' -type Palette -compress None BMP3:"$RUN/1.bmp"
mood 3 ' May  12'
check_eq "1.bmp of 60 x 40: K3 writes its date line" "$GOT" ' May  12'
area_is_small() {
    area=$(atspi tree "$PORUKARI_PID" 3 | awk -F'\t' '$3 == "Image1" {print $4}')
    [ "$area" = "$((cx + 4)) $((cy + 4)) 60 40" ] || { echo "the picture area: $area"; return 1; }
}
check "1.bmp of 60 x 40: the picture area becomes 60 x 40 at 4, 4" poll 3 area_is_small
small_picture_shows() {
    local n
    client_shot "$W" "$E2E_TMP/small-shot.png"
    convert "$E2E_TMP/small-shot.png" -crop 60x40+4+4 +repage "$E2E_TMP/small-now.png"
    convert "$RUN/1.bmp" "$E2E_TMP/small-want.png"
    n=$(pixels_differing "$E2E_TMP/small-now.png" "$E2E_TMP/small-want.png")
    [ "$n" = 0 ] || { echo "$n pixels differ from the new 1.bmp"; return 1; }
}
check "1.bmp of 60 x 40: the new picture shows at 4, 4" poll 2 small_picture_shows
convert "$E2E_TMP/small-shot.png" -fill white -draw 'rectangle 4,4 63,43' "$E2E_TMP/small-around.png"
check_eq "1.bmp of 60 x 40: the rest of the old picture area is white" \
    "$(pixels_not_white "$E2E_TMP/small-around.png" "124x${PICTURE_ROWS}+4+4")" ""
main_lines
check_eq "1.bmp of 60 x 40: the labels keep their corners" "$(corners)" "$corners_before"
stop_porukari

# --- a weekday in the era after 平成: all black but the break ------------------------------

fresh_pictures
DAY="Monday $MONDAY"
fake_time "$MONDAY"
start_porukari "${FAKE_TIME_ENV[@]}"
main_window
every_mood monday
# The red break notice turns into a black date.
mood 1 '03/03 (月)'
check_eq "$DAY: K1 after K6 writes '03/03 (月)'" "$GOT" '03/03 (月)'
check "$DAY: K1 after K6 turns the date line black" poll 2 date_line_colour_is black
stop_porukari

# --- across midnight -------------------------------------------------------------------------

# The date line is written again at the first tick of the new day, in the mood's pattern and
# with the colour the new day gets: Saturday's black date turns into Sunday's red one.
fake_time '1996-05-11 23:59:55'
start_porukari "${FAKE_TIME_ENV[@]}"
main_window
mood 1 '05/11 (土)'
if [ "$GOT" = '05/12 (日)' ]; then
    ok "K1 before midnight # SKIP the program started too late: K1 came after midnight"
else
    check_eq "Saturday 23:59:5x: K1 writes '05/11 (土)'" "$GOT" '05/11 (土)'
    check "Saturday 23:59:5x: in black" poll 2 date_line_colour_is black
    got=$(wait_date_line '05/12 (日)' 8)
    check_eq "after midnight the date line reads '05/12 (日)' by itself" "$got" '05/12 (日)'
    check "after midnight the date line is red: Sunday" poll 2 date_line_colour_is red
fi
stop_porukari

# The break notice is no date: midnight leaves it. With the date separator "-", K1 then
# writes the Sunday with dashes.
write_win_ini 'sDate=-'
fake_time '1996-05-11 23:59:56'
start_porukari "${FAKE_TIME_ENV[@]}"
main_window
mood 6 ' 休憩中。'
check_eq "K6 before midnight writes the break notice" "$GOT" ' 休憩中。'
main_lines
if [[ "$CLOCK_LINE" == 12:* ]]; then
    ok "the break notice across midnight # SKIP the program started too late: K6 came after midnight"
else
    clock=$CLOCK_LINE
    new_day() { [[ "$clock" == "12:00:"*" am" ]]; }
    until new_day; do
        clock=$(next_clock_line "$clock" 4) || break
    done
    if new_day; then
        main_lines
        check_eq "after the first tick of the new day ($clock) the break notice stays" "$DATE_LINE" ' 休憩中。'
        check "the notice stays red" poll 2 date_line_colour_is red
    else
        not_ok "the clock reaches midnight" "the clock line reads '$clock'"
    fi
fi
mood 1 '05-12 (日)'
check_eq "with sDate=- K1 writes '05-12 (日)'" "$GOT" '05-12 (日)'
stop_porukari

finish
