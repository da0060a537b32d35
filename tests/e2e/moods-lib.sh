# Helpers of the end-to-end tests of the moods and the day message, sourced after lib.sh.
#
# They wait for the main window's lines to read a text through AT-SPI (also while an error box
# of the program shows, whose own label is left out), tell the colour of the date line from a
# picture of the client area, and compare the picture area with a bitmap file. Choosing a mood
# and reading the lines are lib.sh's.

# wait_date_line TEXT [TIMEOUT]: waits until the date line reads TEXT; prints what it read last.
wait_date_line() {
    atspi wait "$PORUKARI_PID" date "$1" "${2:-3}"
}

# next_clock_line OLD [TIMEOUT]: the clock line once it reads something else than OLD.
next_clock_line() {
    atspi change "$PORUKARI_PID" clock "$1" "${2:-3}"
}

# --- error boxes -----------------------------------------------------------------------------

# error_box: the id of a visible window of the program other than the main window, if one shows.
error_box() {
    local w
    for w in $(xdotool search --all --onlyvisible --pid "$PORUKARI_PID" --name . 2>/dev/null); do
        [ "$w" != "$W" ] && { echo "$w"; return 0; }
    done
}

# wait_error_box [TIMEOUT]: sets BOX to the program's error box once it shows.
wait_error_box() {
    local deadline=$(($(now_ms) + $(to_ms "${1:-3}")))
    BOX=""
    while [ -z "$BOX" ]; do
        BOX=$(error_box)
        [ -n "$BOX" ] && return 0
        [ "$(now_ms)" -gt $deadline ] && return 1
        sleep 0.02
    done
}

# caption WINDOW: the window's WM_NAME, without the quotes.
caption() {
    prop "$1" WM_NAME | sed 's/^"//; s/"$//'
}

# box_text: the texts in the error box BOX (AT-SPI), its caption and button left out.
box_text() {
    atspi window-text "$(caption "$BOX")" 3 |
        awk -F'\t' '$1 != "alert" && $1 != "dialog" && $1 != "push button" {print $2}'
}

box_gone() { [ -z "$(error_box)" ]; }

# --- pictures of the client area -------------------------------------------------------------

# The date line's area in client coordinates: 48 pixels high at 144, 12, and wide enough for
# every mood's text within the visible part of the window.
DATE_AREA=200x48+144+12

# line_colour FILE [GEOMETRY]: what colour the text in the date line's area of FILE has:
# "red" (red pixels and no dark grey), "black" (dark pixels and no coloured ones), "white"
# (no text at all), else "mixed" with the counts.
line_colour() {
    convert "$1" -crop "${2:-$DATE_AREA}" +repage -depth 8 txt:- 2>/dev/null | awk '
        NR > 1 {
            s = $0; sub(/^[^(]*\(/, "", s); sub(/\).*/, "", s); split(s, c, ",")
            r = c[1]; g = c[2]; b = c[3]
            max = r; if (g > max) max = g; if (b > max) max = b
            min = r; if (g < min) min = g; if (b < min) min = b
            if (r >= 180 && g <= 70 && b <= 70) red++
            else if (max - min >= 60) coloured++
            else if (max <= 100) dark++
        }
        END {
            if (red >= 20 && dark == 0) print "red"
            else if (dark >= 20 && red + coloured == 0) print "black"
            else if (red + coloured + dark == 0) print "white"
            else printf "mixed: %d red, %d other coloured, %d dark grey pixels\n", red, coloured, dark
        }'
}

# date_line_colour_is COLOUR: the date line shows in COLOUR on the screen now.
date_line_colour_is() {
    local got
    client_shot "$W" "$E2E_TMP/colour.png"
    got=$(line_colour "$E2E_TMP/colour.png")
    [ "$got" = "$1" ] || { echo "the date line's area is $got"; return 1; }
}

# The picture area: 124 x 124 at 4, 4; the horizontal scroll bar covers its bottom rows, so
# only the rows above the bar are compared (PICTURE_ROWS, from measure_picture_rows).
PICTURE_ROWS=124

# measure_picture_rows: sets PICTURE_ROWS to how many rows of the picture area the scroll bar
# leaves visible, or bails out. The bar comes with the first tick, whose clock line is wider than
# the window.
measure_picture_rows() {
    local cy top
    next_clock_line "" 3 >/dev/null || bail_out "the clock line stayed empty: no scroll bar to measure"
    read -r _ cy _ _ <<<"$(client_geometry "$W")"
    top=$(atspi scroll-bar "$PORUKARI_PID" 3) || bail_out "$top"
    PICTURE_ROWS=$((top - cy - 4))
    [ "$PICTURE_ROWS" -gt 0 ] && [ "$PICTURE_ROWS" -lt 124 ] ||
        bail_out "the horizontal scroll bar's top edge at client y $((top - cy)) lies outside the picture area"
}

# picture_crop SHOT OUT: the visible part of the picture area of a client shot.
picture_crop() {
    convert "$1" -crop "124x${PICTURE_ROWS}+4+4" +repage "$2"
}

# bitmap_crop BMP OUT: the same part of a bitmap as it would show at the area's corner.
bitmap_crop() {
    convert "$1" -crop "124x${PICTURE_ROWS}+0+0" +repage "$2"
}

# pixels_differing A B: how many pixels of two pictures of the same size differ.
pixels_differing() {
    compare -metric AE -fuzz 3% "$1" "$2" null: 2>&1
}

# picture_is BMP: the picture area shows BMP now; otherwise says how far it is from it.
picture_is() {
    local n
    client_shot "$W" "$E2E_TMP/picture-shot.png"
    picture_crop "$E2E_TMP/picture-shot.png" "$E2E_TMP/picture-now.png"
    bitmap_crop "$1" "$E2E_TMP/picture-want.png"
    n=$(pixels_differing "$E2E_TMP/picture-now.png" "$E2E_TMP/picture-want.png")
    [ "$n" = 0 ] || { echo "$n pixels differ from $(basename "$1")"; return 1; }
}

# picture_white: the visible part of the picture area is all white.
picture_white() {
    local rest
    client_shot "$W" "$E2E_TMP/picture-shot.png"
    rest=$(pixels_not_white "$E2E_TMP/picture-shot.png" "124x${PICTURE_ROWS}+4+4")
    [ -z "$rest" ] || { echo "not white:"; echo "$rest"; return 1; }
}
