#!/bin/bash
# The clock line follows a wall clock that is set while the program runs: forward and back by
# an hour and by a day, each time crossing midnight, and each by a fraction of a second more, so
# that the seconds of the new clock begin at another moment than the old ones did. After each
# jump the new time shows within 1.5 s, without a burst of ticks, and then the clock ticks on
# the new clock's seconds; the date line of 元気！！ follows to the new day, red on the Sunday.
# Then the process is stopped for 5 s: on SIGCONT the right time shows at once, with no queued
# ticks, and the clock goes on on the second.
#
# A faked clock that is set does not cancel the program's real-time timer (the kernel knows
# nothing of it), so the program notices each jump only at its next wake-up, on the second it
# had aimed at: that is what the 1.5 s allow for.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/jumps-lib.sh"

LATE_MS=100  # a change this long after a second of the faked clock began is still on time
WINDOW=5     # seconds of watching after each jump
STOP_FOR=5   # seconds the process is stopped

# how far | what it is | when, into a second of the old clock | the date line after it | its colour
# (Just after a tick the program has the longest wait for its next wake-up, just before one
# the shortest.)
jumps=(
    "3600.25|forward an hour, to Sunday 0:30|0.2|05/12 (日)|red"
    "-3599.6|back an hour, to Saturday 23:30|0.8|05/11 (土)|black"
    "86400.3|forward a day, to Sunday 23:30|0.5|05/12 (日)|red"
    "-86399.7|back a day, to Saturday 23:30|0.2|05/11 (土)|black"
)

cp "$SRC"/pictures/[1-6].bmp "$E2E_TMP/run/"
remove_win_ini
start_clock_at '1996-05-11 23:30:00'  # a Saturday
start_porukari "${MOVABLE_CLOCK_ENV[@]}"
main_window
first_tick_text >/dev/null || bail_out "no first tick"

# colour_is WANT: the date line shows in that colour (and nothing of the other). Checks poll it:
# the screen may show a new text a moment after the accessibility tree has it.
colour_is() {
    local got red dark
    got=$(date_line_colours "$W") || { echo "$got"; return 1; }
    read -r red dark <<<"$(echo "$got" | sed 's/[a-z]*=//g')"
    case $1 in
    red) [ "$red" -ge 10 ] && [ "$dark" -eq 0 ] ;;
    black) [ "$dark" -ge 10 ] && [ "$red" -eq 0 ] ;;
    esac || { echo "pixels of the date line: $got"; return 1; }
}

why=$(choose_mood 1) || bail_out "$why"
check "元気！！ on Saturday 23:30 writes the date line 05/11 (土)" poll 3 date_line_is "05/11 (土)"
check "... in black" poll 1 colour_is black

# The clock line's changes from now on, as "REAL-EPOCH TEXT" lines.
atspi watch "$PORUKARI_PID" 120 >"$E2E_TMP/watch.out" 2>"$E2E_TMP/watch.err" &
WATCHER=$!
e2e_children="$e2e_children $WATCHER"
watching() { [ "$(wc -l <"$E2E_TMP/watch.out")" -ge 2 ]; }  # the first line is the text at the start
poll 5 watching >/dev/null || bail_out "watching the clock line failed: $(cat "$E2E_TMP/watch.err")"

for row in "${jumps[@]}"; do
    IFS='|' read -r by what moment day colour <<<"$row"
    wait_for_faked_fraction "$moment"
    jump_clock "$by" "$what"
    jumped=$(real_now)
    check "after the jump $what, the date line reads $day" poll 1.5 date_line_is "$day"
    check "... in $colour" poll 1 colour_is "$colour"
    wait_until "$(calc "$jumped + $WINDOW + 0.5")"
done

# Stop the process a fifth of a second into a second, so that on SIGCONT the next whole second
# is 0.8 s away and a burst of queued ticks cannot hide among the ticks that are due.
wait_for_faked_fraction 0.2
kill -STOP "$PORUKARI_PID"
echo "$(real_now) $CLOCK_OFFSET stop" >>"$CLOCK_LOG"
sleep "$STOP_FOR"
kill -CONT "$PORUKARI_PID"
echo "$(real_now) $CLOCK_OFFSET cont" >>"$CLOCK_LOG"
wait_until "$(calc "$(real_now) + $WINDOW")"
kill "$WATCHER" 2>/dev/null
wait "$WATCHER" 2>/dev/null

# Judges the record against the log of the clock's changes. Each verdict comes back as
# "ok|not ok <TAB> what <TAB> detail".
"$PYTHON" - "$E2E_TMP/watch.out" "$CLOCK_LOG" "$LATE_MS" "$WINDOW" >"$E2E_TMP/verdicts" <<'PYTHON'
import math
import re
import sys
import time

record, log, late, window = sys.argv[1], sys.argv[2], int(sys.argv[3]) / 1000.0, float(sys.argv[4])
with open(record, encoding="utf-8") as f:
    changes = [(float(at), text) for at, _, text in (line.partition(" ") for line in f.read().splitlines()[1:])]
events = []  # (real time, offset in force from then on, what)
with open(log, encoding="utf-8") as f:
    for line in f.read().splitlines():
        at, offset, what = line.split(" ", 2)
        events.append((float(at), float(offset), what))


def offset_at(at):
    return [offset for when, offset, _ in events if when <= at][-1]


def clock_text(faked):
    t = time.gmtime(math.floor(faked))
    return "%d:%02d:%02d %s" % ((t.tm_hour + 11) % 12 + 1, t.tm_min, t.tm_sec, "am" if t.tm_hour < 12 else "pm")


def seconds_of(text):
    m = re.fullmatch(r"(\d+):(\d\d):(\d\d) (am|pm)", text)
    if not m:
        return None
    return (int(m[1]) % 12 + (12 if m[4] == "pm" else 0)) * 3600 + int(m[2]) * 60 + int(m[3])


def verdict(good, what, detail=""):
    print("%s\t%s\t%s" % ("ok" if good else "not ok", what, detail.replace("\n", "\\n")))


def show(rows, offset):
    return "\n".join("%.3f  faked +%3d ms  %-12s (the faked clock: %s)"
                     % (at, ((at + offset) % 1) * 1000, text, clock_text(at + offset)) for at, text in rows)


def on_time(at, text, offset):
    return (at + offset) % 1 <= late and text == clock_text(at + offset)


def judge_jump(at, offset, what):
    after = [c for c in changes if at <= c[0] < at + window]
    if not after:
        verdict(False, "after the jump %s, the new time shows within 1.5 s" % what, "no change in %g s" % window)
        return
    first = after[0]
    want = seconds_of(clock_text(first[0] + offset))
    got = seconds_of(first[1])
    shown = first[0] - at <= 1.5 and got is not None and got // 60 == want // 60 and abs(got - want) <= 1
    verdict(shown, "after the jump %s, the new time shows within 1.5 s (%s after %.2f s)"
            % (what, first[1], first[0] - at), show(after[:1], offset))
    gaps = [b[0] - a[0] for a, b in zip(after, after[1:])]
    steady = window - 1 <= len(after) <= window + 1 and all(g >= 0.5 for g in gaps)
    verdict(steady, "... %d changes in the %g s after it, none within 0.5 s of another" % (len(after), window),
            show(after, offset))
    bad = [c for c in after[1:] if not on_time(c[0], c[1], offset)]
    verdict(len(after) > 1 and not bad, "... then each change comes within %d ms after a second of the new clock "
            "and shows that second" % (late * 1000), show(bad or after, offset))


stop = next((e for e in events if e[2] == "stop"), None)
cont = next((e for e in events if e[2] == "cont"), None)
for at, offset, what in events:
    if what.startswith(("forward", "back")):
        judge_jump(at, offset, what)

if stop is None or cont is None:
    verdict(False, "the process was stopped and continued", "\n".join(map(str, events)))
else:
    at, offset = cont[0], cont[1]
    after = [c for c in changes if at <= c[0] < at + window]
    stopped = cont[0] - stop[0]
    if not after:
        verdict(False, "after %.1f s stopped, the right time shows within 1 s of SIGCONT" % stopped,
                "no change in %g s" % window)
    else:
        first = after[0]
        right = first[0] - at <= 1.0 and first[1] == clock_text(first[0] + offset)
        verdict(right, "after %.1f s stopped, the right time shows within 1 s of SIGCONT (after %.3f s)"
                % (stopped, first[0] - at), show(after[:1], offset))
        burst = [c for c in after if c[0] - at < 0.5]
        verdict(len(burst) <= 1, "... no burst of queued ticks: %d change(s) in the first 0.5 s" % len(burst),
                show(burst, offset))
        later = [c for c in after if c[0] - at >= 0.5]
        bad = [c for c in later if not on_time(c[0], c[1], offset)]
        verdict(len(later) >= window - 2 and not bad,
                "... then it ticks on the second again (%d changes in the next %.1f s)" % (len(later), window - 0.5),
                show(bad or later, offset))
PYTHON

report_verdicts "$E2E_TMP/verdicts" "the record of the clock line could be judged" "$E2E_TMP/watch.out"

# A clock that was moved about does not keep the program from closing cleanly.
wmctrl -i -c "$W"
wait_exit 5
check_eq "closing the window after all that exits with code 0" "${PORUKARI_RC:-still running}" 0
stop_porukari
finish
