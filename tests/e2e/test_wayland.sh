#!/bin/bash
# On a Wayland session the program asks for XWayland, where it can stay on top, unless the user
# chose a Qt platform himself. The "compositor" here only accepts connections and never answers,
# so a program that went to Wayland would hang instead of mapping on X.
. "$(dirname "$0")/lib.sh"

unset QT_QPA_PLATFORM
runtime="$E2E_TMP/runtime"
mkdir -p "$runtime" && chmod 700 "$runtime"
start_helper "$PYTHON" -c '
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(8)
open(sys.argv[2], "w").close()
held = []
while True:
    held.append(s.accept()[0])
' "$runtime/wayland-0" "$E2E_TMP/compositor-ready"
poll 5 test -e "$E2E_TMP/compositor-ready" >/dev/null || bail_out "the stand-in compositor did not start"
WAYLAND=(XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-0 XDG_SESSION_TYPE=wayland)

start_porukari "${WAYLAND[@]}"
if w=$(wait_window 'ポルカリ' 10); then
    ok "on a Wayland session with DISPLAY set, the window maps on X"
    check_match "... and stays on top there" "$(prop "$w" _NET_WM_STATE)" '.*_NET_WM_STATE_ABOVE.*'
else
    not_ok "on a Wayland session with DISPLAY set, the window maps on X" "$(cat "$PORUKARI_LOG")"
fi
stop_porukari

# A platform the user chose is kept: with offscreen the program runs (it has built its window and
# started its clock's timer) but shows nothing on X, and it ends when it is killed.
start_porukari "${WAYLAND[@]}" QT_QPA_PLATFORM=offscreen
has_timer() { ls -l "/proc/$PORUKARI_PID/fd" 2>/dev/null | grep -q 'timerfd'; }
check "with QT_QPA_PLATFORM=offscreen the program runs and starts its timer" poll 10 has_timer
# A window would show within moments of the timer starting: look for one for 1.5 s.
window_on_x() { [ -n "$(xdotool search --all --pid "$PORUKARI_PID" --name '.' 2>/dev/null)" ]; }
if poll 1.5 window_on_x >/dev/null; then
    not_ok "... and shows no window on X" "$(xdotool search --all --pid "$PORUKARI_PID" --name '.')"
else
    ok "... and shows no window on X"
fi
kill "$PORUKARI_PID"
wait_exit 5
check "... and ends when it is killed" test -n "$PORUKARI_RC"

finish
