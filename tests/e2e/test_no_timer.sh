#!/bin/bash
# When the system gives no timer, the program stops before its window ever shows: the
# application error box names the failure, and Enter closes it and ends the process with code 1.
. "$(dirname "$0")/lib.sh"

[ -n "$NOTIMER" ] && [ -f "$NOTIMER" ] || bail_out "NOTIMER names no preload library: '$NOTIMER'"

CAPTION='アプリケーション エラー'
MESSAGE='Timer1.OnTimer の読み込み中のエラー: タイマーを取得できません。'

start_porukari LD_PRELOAD="$NOTIMER"

# Watch for the main window while waiting for the box: it must not map even for a moment.
main_seen=""
box=""
deadline=$(($(now_ms) + 10000))
while [ -z "$box" ] && [ "$(now_ms)" -lt $deadline ]; do
    [ -n "$(xdotool search --all --onlyvisible --pid "$PORUKARI_PID" --name '^ポルカリ$' 2>/dev/null)" ] && main_seen=1
    box=$(xdotool search --all --onlyvisible --pid "$PORUKARI_PID" --name "^$CAPTION\$" 2>/dev/null | head -n1)
    alive "$PORUKARI_PID" || break
    sleep 0.02
done
if [ -z "$box" ]; then
    how="it still runs"
    alive "$PORUKARI_PID" || { wait_exit 1; how="it ended with code $PORUKARI_RC"; }
    bail_out "no window captioned $CAPTION showed and $how; it said: $(tr '\n' ' ' <"$PORUKARI_LOG")"
fi
ok "the application error box shows, captioned $CAPTION"

# A window that was never mapped was never managed: openbox put no WM_STATE on it.
never_mapped() {
    [ -z "$main_seen" ] || { echo "a window ポルカリ was mapped while the box was coming"; return 1; }
    local w
    for w in $(xdotool search --all --pid "$PORUKARI_PID" --name '^ポルカリ$' 2>/dev/null); do
        [ "$(map_state "$w")" = IsUnMapped ] || { echo "window $w is $(map_state "$w")"; return 1; }
        [ -z "$(prop "$w" WM_STATE)" ] || { echo "window $w was managed: WM_STATE $(prop "$w" WM_STATE)"; return 1; }
    done
}
check "the main window was never mapped" never_mapped

atspi window-text "$CAPTION" 5 >"$E2E_TMP/box.txt" 2>&1
text=$(cut -f2- "$E2E_TMP/box.txt" | tr '\n' ' ')
check_match "the box names the failure class EReadError" "$text" '.*EReadError.*'
check_match "the box names the module porukari and a code address" "$text" '.*porukari.*[0-9A-F]{8}.*'
check_match "the box shows the timer message" "$text" ".*$MESSAGE.*"

is_active() { xprop -root _NET_ACTIVE_WINDOW | grep -qi "$(printf '0x%x' "$box")\$"; }
check "the box has the focus" poll 3 is_active
xdotool key Return
wait_exit 5
check_eq "Enter closes the box and the process exits with code 1" "$PORUKARI_RC" 1

finish
