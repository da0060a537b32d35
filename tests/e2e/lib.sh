# Shared helpers of the end-to-end tests, sourced by tests/e2e/test_*.sh.
#
# A test runs under tests/e2e/run-under-x (Xvfb + openbox + a private D-Bus with AT-SPI) and
# gets PORUKARI (the binary), NOTIMER (a preload that refuses every timer) and SRC (the source
# tree) from ctest. It starts the program with start_porukari, waits for its window with
# wait_window, reads X properties and the accessibility tree, and reports each check as
# "ok - ..." or "not ok - ...". A failing check keeps a screenshot of the whole screen in the
# failure directory and makes the script exit 1 at the end; everything started is killed on exit.

set -u

E2E_NAME=${E2E_NAME:-$(basename "$0" .sh)}
PORUKARI=${PORUKARI:-$(cd "$(dirname "$0")/../.." && pwd)/build/porukari}
NOTIMER=${NOTIMER:-}
SRC=${SRC:-$(cd "$(dirname "$0")/../.." && pwd)}
# This directory, where the reader of the accessibility tree (atspi.py) lies beside this file.
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
FAKETIME_LIB=${FAKETIME_LIB:-/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1}
# Debian's Python has the AT-SPI bindings; a python3 earlier in PATH may not.
PYTHON=${PYTHON:-/usr/bin/python3}

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/porukari-e2e.XXXXXX")
# Screenshots and logs of failures stay after the run: under the directory ctest runs in (the
# build tree) when it is writable, else under $TMPDIR.
if [ -w "$PWD" ]; then
    E2E_FAIL_DIR=${E2E_FAIL_DIR:-$PWD/e2e-failures/$E2E_NAME}
else
    E2E_FAIL_DIR=${E2E_FAIL_DIR:-${TMPDIR:-/tmp}/porukari-e2e-failures/$E2E_NAME}
fi
rm -rf "$E2E_FAIL_DIR"

e2e_failed=0
e2e_shots=0
e2e_runs=0
e2e_children=""
PORUKARI_PID=""
PORUKARI_LOG=""
PORUKARI_RC=""

# --- reporting -------------------------------------------------------------------------------

# Prints the lines of $1 as a commented block under the last result line.
e2e_detail() {
    [ -n "$1" ] && printf '%s\n' "$1" | sed 's/^/#   /'
    return 0
}

# Keeps a screenshot of the whole screen, named after the failing check.
screenshot() {
    mkdir -p "$E2E_FAIL_DIR"
    e2e_shots=$((e2e_shots + 1))
    local slug
    slug=$(printf '%s' "$1" | tr -c 'A-Za-z0-9' '-' | tr -s '-' | cut -c1-50)
    local file="$E2E_FAIL_DIR/$(printf '%02d' $e2e_shots)-$slug.png"
    if import -window root "$file" 2>/dev/null; then
        echo "#   screenshot: $file"
    else
        echo "#   (no screenshot could be taken)"
    fi
}

ok() {
    echo "ok - $1"
}

# skip DESCRIPTION REASON: a check that cannot be made here, and why.
skip() {
    echo "ok - $1 # SKIP $2"
}

# not_ok DESCRIPTION [DETAIL]: a failed check.
not_ok() {
    echo "not ok - $1"
    e2e_failed=$((e2e_failed + 1))
    e2e_detail "${2:-}"
    screenshot "$1"
}

# check DESCRIPTION COMMAND...: passes when the command succeeds; its output explains a failure.
check() {
    local desc=$1 out
    shift
    if out=$("$@" 2>&1); then ok "$desc"; else not_ok "$desc" "$out"; fi
}

# check_eq DESCRIPTION GOT WANT
check_eq() {
    if [ "$2" = "$3" ]; then ok "$1"; else not_ok "$1" "got:  '$2'
want: '$3'"; fi
}

# check_match DESCRIPTION GOT EXTENDED-REGEX (the whole of GOT must match)
check_match() {
    if printf '%s' "$2" | grep -Eqx -- "$3"; then ok "$1"; else not_ok "$1" "got:  '$2'
want: /$3/"; fi
}

# report_verdicts FILE WHAT LOG: reports the lines "ok|not ok<TAB>check<TAB>detail" that a judge
# wrote to FILE, one check each; an empty FILE is itself a failure of WHAT, shown with LOG.
report_verdicts() {
    local result what detail
    while IFS=$'\t' read -r result what detail; do
        if [ "$result" = ok ]; then
            ok "$what"
        else
            not_ok "$what" "$(printf '%b' "$detail")"
        fi
    done <"$1"
    [ -s "$1" ] || not_ok "$2" "$(cat "$3")"
}

# Ends the script: 0 when every check passed.
finish() {
    if [ $e2e_failed -gt 0 ]; then
        echo "# $E2E_NAME: $e2e_failed check(s) failed; screenshots and logs in $E2E_FAIL_DIR"
        exit 1
    fi
    exit 0
}

# Stops the test at once when something it needs is missing (not a check of the program).
bail_out() {
    echo "Bail out! $1"
    e2e_failed=$((e2e_failed + 1))
    screenshot "bail out $1"
    exit 1
}

e2e_cleanup() {
    local status=$?
    for pid in $PORUKARI_PID $e2e_children; do
        kill "$pid" 2>/dev/null && { kill -CONT "$pid" 2>/dev/null; }
    done
    wait 2>/dev/null
    if [ $e2e_failed -gt 0 ] || [ $status -ne 0 ]; then
        mkdir -p "$E2E_FAIL_DIR"
        cp "$E2E_TMP"/*.log "$E2E_FAIL_DIR"/ 2>/dev/null
        cp "$E2E_TMP"/run/core* "$E2E_FAIL_DIR"/ 2>/dev/null
    fi
    rm -rf "$E2E_TMP"
    exit $status
}
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM

# --- the program -----------------------------------------------------------------------------

# A private settings directory: $E2E_TMP/config/win.ini is the only profile the program sees.
mkdir -p "$E2E_TMP/config" "$E2E_TMP/no-system-config" "$E2E_TMP/run"

# write_win_ini LINE...: writes the profile with an [intl] section of these lines.
write_win_ini() {
    { printf '[intl]\r\n'; printf '%s\r\n' "$@"; } >"$E2E_TMP/config/win.ini"
}

remove_win_ini() {
    rm -f "$E2E_TMP/config/win.ini"
}

# fake_time 'YYYY-MM-DD hh:mm:ss': sets FAKE_TIME_ENV, the environment that makes the program's
# clock start at that local time and run on:  start_porukari "${FAKE_TIME_ENV[@]}"
# File times stay true (NO_FAKE_STAT): faked ones make fontconfig's cache look stale, and every
# later start on the machine would then rescan the fonts for seconds.
fake_time() {
    FAKE_TIME_ENV=("LD_PRELOAD=$FAKETIME_LIB" "FAKETIME=@$1" "DONT_FAKE_MONOTONIC=1" "NO_FAKE_STAT=1")
}

# start_porukari [VAR=value...]: starts the program in its own directory with its own settings;
# sets PORUKARI_PID and PORUKARI_LOG. Only one program runs at a time.
start_porukari() {
    [ -x "$PORUKARI" ] || bail_out "no program at $PORUKARI"
    e2e_runs=$((e2e_runs + 1))
    PORUKARI_LOG="$E2E_TMP/porukari.$e2e_runs.log"
    PORUKARI_RC=""
    (
        # A crash leaves its core in the run directory, which a failure keeps.
        ulimit -c unlimited 2>/dev/null
        cd "$E2E_TMP/run" &&
            exec env XDG_CONFIG_HOME="$E2E_TMP/config" XDG_CONFIG_DIRS="$E2E_TMP/no-system-config" \
                "$@" "$PORUKARI"
    ) >"$PORUKARI_LOG" 2>&1 &
    PORUKARI_PID=$!
}

# True while the process runs (a zombie has ended: its exit code waits to be collected).
alive() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
    [ -n "$state" ] && [ "$state" != Z ]
}

# wait_exit [TIMEOUT]: waits for the program to end; sets PORUKARI_RC (empty if it did not end).
wait_exit() {
    local timeout=${1:-5} deadline
    deadline=$(($(now_ms) + $(to_ms "$timeout")))
    while alive "$PORUKARI_PID"; do
        [ "$(now_ms)" -gt $deadline ] && { PORUKARI_RC=""; return 1; }
        sleep 0.02
    done
    wait "$PORUKARI_PID"
    PORUKARI_RC=$?
    PORUKARI_PID=""
    return 0
}

# Ends the program if it still runs and collects it.
stop_porukari() {
    [ -n "$PORUKARI_PID" ] || return 0
    kill -CONT "$PORUKARI_PID" 2>/dev/null
    kill "$PORUKARI_PID" 2>/dev/null
    wait_exit 5 || { kill -KILL "$PORUKARI_PID" 2>/dev/null; wait "$PORUKARI_PID" 2>/dev/null; PORUKARI_PID=""; }
}

# Starts a helper program (a window to stack against) that is killed on exit.
start_helper() {
    "$@" >"$E2E_TMP/helper.$$.log" 2>&1 &
    e2e_children="$e2e_children $!"
    HELPER_PID=$!
}

# --- windows ---------------------------------------------------------------------------------

now_ms() {
    echo $(($(date +%s%N) / 1000000))
}

# to_ms SECONDS: whole milliseconds of a time in seconds such as 1.5.
to_ms() {
    awk -v s="$1" 'BEGIN {printf "%d", s * 1000}'
}

# wait_window NAME [TIMEOUT] [PID]: prints the id of the mapped window whose WM_NAME is NAME
# (of the process PID, the program by default) as soon as it shows; fails after TIMEOUT seconds.
# (xdotool search matches any one condition unless told --all.)
wait_window() {
    local name=$1 timeout=${2:-10} pid=${3:-$PORUKARI_PID} deadline w
    deadline=$(($(now_ms) + $(to_ms "$timeout")))
    while :; do
        w=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$name\$" 2>/dev/null | head -n1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        [ "$(now_ms)" -gt $deadline ] && return 1
        alive "$pid" || return 1
        sleep 0.02
    done
}

# main_window [TIMEOUT]: sets W to the program's main window once it shows, or bails out:
# every later check needs it. (Not in $(...): bailing out there would end only the subshell.)
main_window() {
    W=$(wait_window 'ポルカリ' "${1:-10}") && return 0
    if alive "$PORUKARI_PID"; then
        bail_out "the window ポルカリ did not show within ${1:-10} s"
    fi
    wait_exit 1
    bail_out "the program ended with code $PORUKARI_RC before its window showed: $(tr '\n' ' ' <"$PORUKARI_LOG")"
}

# prop WINDOW NAME: the value of one property as xprop prints it after "NAME = " (or, for a
# property xprop spells out over several lines such as WM_STATE, those lines), or nothing.
prop() {
    xprop -id "$1" -notype "$2" 2>/dev/null | awk -v name="$2" '
        index($0, name " = ") == 1 { print substr($0, length(name) + 4); next }
        $0 == name ":" { several = 1; next }
        several && /^[ \t]/ { sub(/^[ \t]+/, ""); print }'
}

# map_state WINDOW: IsViewable, IsUnMapped or IsUnviewable.
map_state() {
    xwininfo -id "$1" 2>/dev/null | sed -n 's/^ *Map State: //p'
}

# client_geometry WINDOW: "x y width height" of the client area, in root coordinates.
client_geometry() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
        /^  Width:/ {w = $2} /^  Height:/ {h = $2}
        END {print x, y, w, h}'
}

# frame_extents WINDOW: "left right top bottom" of the window manager's frame.
frame_extents() {
    local e
    e=$(prop "$1" _NET_FRAME_EXTENTS | tr -d ',')
    [ -n "$e" ] && echo "$e"
}

# outer_geometry WINDOW: "x y width height" of the window with its frame.
outer_geometry() {
    local x y w h l r t b
    read -r x y w h <<<"$(client_geometry "$1")"
    read -r l r t b <<<"$(frame_extents "$1")"
    [ -n "$b" ] || { echo "no frame extents"; return 1; }
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# _MOTIF_WM_HINTS of a fixed-size frame with all its buttons: functions and decorations given;
# move, minimise, maximise and close; border, title, menu, minimise and maximise boxes.
FIXED_FRAME_MOTIF_HINTS='0x3, 0x3c, 0x7a, 0x0, 0x0'

# watch_first_map [SECONDS]: starts watching for the main window's first map; call it just
# before start_porukari. outer_sizes_from_first_map then tells what the watch saw.
watch_first_map() {
    [ -x "${FIRSTMAP:-}" ] || bail_out "FIRSTMAP names no watcher: '${FIRSTMAP:-}'"
    # The grab at the map leaves out the picture area, which the first paint may have drawn.
    "$FIRSTMAP" 'ポルカリ' "${1:-0.3}" 4,4,124,124 >"$E2E_TMP/firstmap.out" 2>&1 &
    FIRSTMAP_PID=$!
    e2e_children="$e2e_children $FIRSTMAP_PID"
    poll 5 grep -q ready "$E2E_TMP/firstmap.out" >/dev/null || bail_out "the first-map watcher did not start"
}

# outer_sizes_from_first_map: the outer sizes (client plus _NET_FRAME_EXTENTS) the window had
# from its first map on, one "WxH" per line with repeats left out; extents published only after
# the map count from the start. With no extents at all, the client sizes.
outer_sizes_from_first_map() {
    wait "$FIRSTMAP_PID" 2>/dev/null
    awk '$1 == "first" || $1 == "then" {n++; w[n] = $2; h[n] = $3; if ($4 != "-") {ew[n] = $4 + $5; eh[n] = $6 + $7}}
         END {for (i = n; i >= 1; i--) if (i in ew) {lw = ew[i]; lh = eh[i]} else {ew[i] = lw; eh[i] = lh}
              for (i = 1; i <= n; i++) {s = (w[i] + ew[i]) "x" (h[i] + eh[i]); if (s != last) print s; last = s}
              if (!n) print "never mapped"}' "$E2E_TMP/firstmap.out"
}

# nonwhite_at_first_map: "NONWHITE of TOTAL" pixels of the client area, the picture area left
# out, that were not white as the window first showed (before the program's first paint).
nonwhite_at_first_map() {
    wait "$FIRSTMAP_PID" 2>/dev/null
    awk '$1 == "grab" {print $2 " of " $3; found = 1} END {if (!found) print "no grab"}' "$E2E_TMP/firstmap.out"
}

# The window manager's frame around a client: the child of the root that holds it.
frame_of() {
    local w=$1 parent
    while :; do
        parent=$(xwininfo -children -id "$w" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
        [ -n "$parent" ] || return 1
        if xwininfo -children -id "$parent" | grep -q 'Parent window id: 0x0 '; then
            printf '0x%x\n' "$w"
            return 0
        fi
        w=$parent
    done
}

# visible_frame_size WINDOW: "WxH" of the frame as it shows on the screen, for a window manager
# that does not say how wide its frame is: the frame window's picture without the transparent
# (black) shadow round it.
visible_frame_size() {
    local frame
    frame=$(frame_of "$1") || { echo "no frame"; return 1; }
    import -window "$frame" "$E2E_TMP/frame.png" 2>/dev/null || { echo "no picture of the frame"; return 1; }
    convert "$E2E_TMP/frame.png" -fuzz 5% -trim -format '%wx%h\n' info:
}

# outer_size WINDOW: "WxH" with the frame, from _NET_FRAME_EXTENTS where the window manager
# publishes them, else as the frame shows.
outer_size() {
    local x y w h
    if [ -n "$(frame_extents "$1")" ]; then
        read -r x y w h <<<"$(outer_geometry "$1")"
        echo "${w}x$h"
    else
        visible_frame_size "$1"
    fi
}

# size_stays SECONDS: the outer size of $W is $OUTER_W x $OUTER_H at every look for that long
# (a change made by the window manager or the program would show within it).
size_stays() {
    local deadline=$(($(now_ms) + $(to_ms "$1"))) s
    while [ "$(now_ms)" -lt $deadline ]; do
        s=$(outer_size "$W")
        [ "$s" = "${OUTER_W}x$OUTER_H" ] || { echo "outer size became $s"; return 1; }
        sleep 0.05
    done
}

# size_comes_back SECONDS: the outer size of $W is back to $OUTER_W x $OUTER_H within a second
# and then stays so for SECONDS, for a window manager that carries out a resize the size hints
# forbid, which the window then undoes; says what size it took back from.
size_comes_back() {
    local deadline=$(($(now_ms) + 1000)) s seen=""
    while s=$(outer_size "$W"); [ "$s" != "${OUTER_W}x$OUTER_H" ]; do
        seen=$s
        [ "$(now_ms)" -lt $deadline ] || { echo "outer size stayed $s"; return 1; }
        sleep 0.02
    done
    size_stays "$1" || return 1
    [ -z "$seen" ] || echo "(put back from $seen)"
}

# activate_another_window: shows an xmessage window, has the window manager activate it (which
# raises it) and sets other to its id.
activate_another_window() {
    start_helper xmessage -geometry 400x200+500+450 'raised later'
    poll 10 xdotool search --onlyvisible --class '^Xmessage$' >/dev/null || bail_out "xmessage did not show"
    other=$(xdotool search --onlyvisible --class '^Xmessage$' | head -n1)
    wmctrl -i -a "$other"
    # (xfwm4 writes a second window after the active one)
    other_is_active() { xprop -root _NET_ACTIVE_WINDOW | grep -Eqi "# $(printf '0x%x' "$other")(,|\$)"; }
    poll 3 other_is_active >/dev/null || bail_out "the window manager did not activate xmessage"
}

# line_of ID LIST: the line number of a window id in a list of ids.
line_of() {
    printf '%s\n' "$2" | grep -nix "$(printf '0x%x' "$1")" | cut -d: -f1
}

# above_the_other: $W is above $other in _NET_CLIENT_LIST_STACKING and in the order of frames.
above_the_other() {
    local stacking frames ours theirs
    stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr ',' '\n' | tr -d ' ')
    ours=$(line_of "$W" "$stacking")
    theirs=$(line_of "$other" "$stacking")
    # bottom to top
    [ -n "$ours" ] && [ -n "$theirs" ] && [ "$ours" -gt "$theirs" ] ||
        { echo "_NET_CLIENT_LIST_STACKING (bottom to top): $(echo $stacking)"; return 1; }
    # The frames on the root must agree; xwininfo lists them top to bottom.
    frames=$(xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}')
    ours=$(line_of "$(frame_of "$W")" "$frames")
    theirs=$(line_of "$(frame_of "$other")" "$frames")
    [ -n "$ours" ] && [ -n "$theirs" ] && [ "$ours" -lt "$theirs" ] ||
        { echo "the frames on the root, top to bottom: $(echo $frames)"; return 1; }
}

# hidden / shown: $W is minimised (unmapped or _NET_WM_STATE_HIDDEN), or shows again.
hidden() {
    [ "$(map_state "$W")" != IsViewable ] || prop "$W" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN
}
shown() { [ "$(map_state "$W")" = IsViewable ] && ! prop "$W" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; }

# The windows that the program's process has mapped as popups (override-redirect, viewable),
# as "id x y width height" lines.
popup_windows() {
    local w info
    for w in $(xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ {print $1}'); do
        info=$(xwininfo -id "$w" 2>/dev/null)
        printf '%s' "$info" | grep -q 'Override Redirect State: yes' || continue
        printf '%s' "$info" | grep -q 'Map State: IsViewable' || continue
        [ "$(prop "$w" _NET_WM_PID)" = "$PORUKARI_PID" ] || continue
        printf '%s\n' "$info" | awk -v id="$w" '
            /Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
            /^  Width:/ {w = $2} /^  Height:/ {h = $2}
            END {print id, x, y, w, h}'
    done
}
popup_open() { [ -n "$(popup_windows)" ]; }
popup_closed() { [ -z "$(popup_windows)" ]; }

# A point of bare window in client coordinates: above the date line, right of the picture.
BARE_X=200
BARE_Y=5

# choose_mood N: presses the right button over bare window of $W and chooses the Nth item of
# the menu (1 is K1 元気！！) with Down N times and Return. Fails, saying why, when the menu does
# not open or does not close.
choose_mood() {
    local cx cy
    read -r cx cy _ _ <<<"$(client_geometry "$W")"
    xdotool mousemove $((cx + BARE_X)) $((cy + BARE_Y)) click 3
    poll 3 popup_open >/dev/null || { echo "the menu did not open"; return 1; }
    xdotool key --repeat "$1" --delay 20 Down
    xdotool key Return
    poll 3 popup_closed >/dev/null || { echo "the menu did not close"; return 1; }
}

# poll TIMEOUT COMMAND...: runs the command every 20 ms until it succeeds or TIMEOUT seconds
# pass; then prints what its last try said.
poll() {
    local timeout=$1 deadline out
    shift
    deadline=$(($(now_ms) + $(to_ms "$timeout")))
    until out=$("$@" 2>&1); do
        [ "$(now_ms)" -gt $deadline ] && { printf '%s\n' "$out" "(still so after $timeout s)"; return 1; }
        sleep 0.02
    done
}

# client_shot WINDOW FILE: a picture of the client area as the screen shows it.
client_shot() {
    local x y w h
    read -r x y w h <<<"$(client_geometry "$1")"
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$2" 2>/dev/null
}

# white_fraction FILE GEOMETRY: the share (0..1) of pure white pixels in WxH+X+Y of FILE.
white_fraction() {
    convert "$1" -crop "$2" +repage -fill black +opaque white -colorspace gray -format '%[fx:mean]' info: 2>/dev/null
}

# pixels_not_white FILE GEOMETRY: the pixels of WxH+X+Y of FILE that are not pure white,
# as "x,y: colour" lines (coordinates within FILE).
pixels_not_white() {
    local gx=${2#*+}
    local ox=${gx%%+*} oy=${gx#*+}
    convert "$1" -crop "$2" +repage txt:- 2>/dev/null |
        awk -F'[,: ]+' -v ox="$ox" -v oy="$oy" 'NR > 1 && $0 !~ /#FFFFFF/ {
            n++; if (n <= 10) { x = $1 + ox; y = $2 + oy; sub(/^[^#]*/, "", $0); print x "," y ": " $0 } }
            END { if (n > 10) print "... and", n - 10, "more" }'
}

# --- the accessibility tree ------------------------------------------------------------------


# atspi COMMAND ARGS...: the reader of the accessibility tree, tests/e2e/atspi.py; its
# commands are listed at its top.
atspi() {
    "$PYTHON" "$E2E_DIR/atspi.py" "$@"
}

# main_lines [TIMEOUT]: sets DATE_LINE, CLOCK_LINE and their screen extents DATE_BOX, CLOCK_BOX
# ("x y w h") from the main window, an error box left out.
main_lines() {
    local out
    out=$(atspi lines "$PORUKARI_PID" "${1:-5}") || return 1
    DATE_LINE=$(printf '%s\n' "$out" | sed -n 1p)
    CLOCK_LINE=$(printf '%s\n' "$out" | sed -n 2p)
    DATE_BOX=$(printf '%s\n' "$out" | sed -n 3p)
    CLOCK_BOX=$(printf '%s\n' "$out" | sed -n 4p)
}

# first_tick_text [TIMEOUT]: waits for the clock line's first text and prints it.
first_tick_text() {
    atspi first-tick "$PORUKARI_PID" "${1:-6}" | sed -n 's/^tick [0-9.]* //p' | grep .
}
