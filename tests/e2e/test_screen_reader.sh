#!/bin/bash
# A screen reader reads the accessibility tree while the program starts, listens to it while
# it runs and is still there when the window closes. None of that may crash the program: it
# starts, ticks, and closes with code 0 every time. The fault this guards against strikes only
# now and then, so the program goes through several rounds.
. "$(dirname "$0")/lib.sh"

ROUNDS=12

crashed=""
for round in $(seq $ROUNDS); do
    start_porukari
    atspi walk-for "$PORUKARI_PID" 3 &
    walker=$!
    e2e_children="$e2e_children $walker"
    if ! W=$(wait_window 'ポルカリ' 10); then
        alive "$PORUKARI_PID" || { wait_exit 1; crashed="$crashed
round $round: ended with code $PORUKARI_RC before its window showed"; }
        stop_porukari
        kill "$walker" 2>/dev/null
        continue
    fi
    first_tick_text >/dev/null
    atspi menu-events "$PORUKARI_PID" 10 >"$E2E_TMP/events.out" 2>&1 &
    listener=$!
    e2e_children="$e2e_children $listener"
    poll 5 grep -q '^listening' "$E2E_TMP/events.out" >/dev/null
    wmctrl -i -c "$W"
    wait_exit 5
    [ "$PORUKARI_RC" = 0 ] || crashed="$crashed
round $round: closing ended with code ${PORUKARI_RC:-(none: still running)}"
    stop_porukari
    kill "$walker" "$listener" 2>/dev/null
    wait "$walker" "$listener" 2>/dev/null
done

if [ -z "$crashed" ]; then
    ok "$ROUNDS rounds of start, tick and close with a screen reader reading along, no crash"
else
    not_ok "$ROUNDS rounds of start, tick and close with a screen reader reading along, no crash" \
        "${crashed#?}"
fi

finish
