#!/bin/bash
# Started where no session bus exists, the program leaves no process of its own making behind:
# the accessibility bridge must not have a bus daemon launched for it (D-Bus's X11 autolaunch)
# that goes on running after the program has ended.
. "$(dirname "$0")/lib.sh"

# Every process the program starts inherits this mark in its environment.
mark="porukari-e2e-$$-$RANDOM"
# marked_processes: "PID COMMAND" of each process other than the program that carries the mark.
marked_processes() {
    local environ pid
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [ "$pid" = "${PORUKARI_PID:-}" ] && continue
        { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qx "PORUKARI_E2E_MARK=$mark" &&
            echo "$pid $({ tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null)"
    done
    return 0
}

# No session bus: no address, and a runtime directory without a bus socket.
runtime="$E2E_TMP/runtime"
mkdir -p "$runtime" && chmod 700 "$runtime"
start_porukari XDG_RUNTIME_DIR="$runtime" PORUKARI_E2E_MARK="$mark" env -u DBUS_SESSION_BUS_ADDRESS
main_window
# The bridge comes up once the window shows; give it time to ask for a bus.
sleep 1
check "runs with its window up" alive "$PORUKARI_PID"
check_eq "starts no bus daemon while it runs" "$(marked_processes)" ""

wmctrl -i -c "$W"
wait_exit 5 || bail_out "the program did not end when its window was closed"
check_eq "ends with code 0" "$PORUKARI_RC" 0
check_eq "says nothing of the missing bus" "$(cat "$PORUKARI_LOG")" ""
sleep 0.3
left=$(marked_processes)
check_eq "leaves no process of its own making behind" "$left" ""
for pid in $(printf '%s\n' "$left" | awk '{print $1}'); do kill "$pid" 2>/dev/null; done

finish
