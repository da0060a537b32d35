#!/bin/bash
# Started without a desktop to show on, the program says in one line which display it tried and
# that it needs a desktop session, and ends with code 1: no abort, no core dump.
. "$(dirname "$0")/lib.sh"

# A display number with no server behind it, and a Wayland socket that refuses connections.
free_display=$(for n in $(seq 90 200); do [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { echo ":$n"; break; }; done)
runtime="$E2E_TMP/runtime"
mkdir -p "$runtime" && chmod 700 "$runtime"
"$PYTHON" -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$runtime/wayland-dead"

# case NAME EXPECTED-WORDS ENV...: the program's whole output must be one line holding the words.
no_display() {
    local name=$1 words=$2 out rc lines
    shift 2
    out=$(
        ulimit -c unlimited 2>/dev/null
        cd "$E2E_TMP/run" &&
            env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE -u QT_QPA_PLATFORM \
                XDG_CONFIG_HOME="$E2E_TMP/config" XDG_CONFIG_DIRS="$E2E_TMP/no-system-config" \
                XDG_RUNTIME_DIR="$runtime" "$@" timeout 10 "$PORUKARI" 2>&1
    )
    rc=$?
    check_eq "$name: exit code 1" "$rc" 1
    lines=$(printf '%s\n' "$out" | grep -c .)
    check_eq "$name: one line on standard error" "$lines" 1
    check_match "$name: the line names $words and the desktop session" "$out" \
        "porukari: .*$words.*needs a desktop session.*"
    check "$name: no core dump" sh -c "! ls '$E2E_TMP/run' | grep -q core"
}

no_display "DISPLAY and WAYLAND_DISPLAY unset" 'DISPLAY and WAYLAND_DISPLAY are not set'
no_display "an X display with no server" "X display \"$free_display\"" DISPLAY="$free_display"
no_display "only a Wayland display, off a Wayland session" 'DISPLAY is not set' WAYLAND_DISPLAY=wayland-dead
no_display "a Wayland session whose compositor refuses" 'Wayland display "wayland-dead"' \
    WAYLAND_DISPLAY=wayland-dead XDG_SESSION_TYPE=wayland
no_display "Qt platform xcb on a display with no server" "X display \"$free_display\"" \
    DISPLAY="$free_display" QT_QPA_PLATFORM=xcb
no_display "Qt platforms wayland;xcb with neither answering" 'Wayland display "wayland-dead"' \
    DISPLAY="$free_display" WAYLAND_DISPLAY=wayland-dead QT_QPA_PLATFORM='wayland;xcb'

# A list of platforms is Qt's to try in turn: one display that answers is enough.
start_porukari XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-dead QT_QPA_PLATFORM='wayland;xcb'
if wait_window 'ポルカリ' 10 >/dev/null; then
    ok "Qt platforms wayland;xcb with only X answering: the window shows"
else
    not_ok "Qt platforms wayland;xcb with only X answering: the window shows" "$(cat "$PORUKARI_LOG")"
fi
stop_porukari

finish
