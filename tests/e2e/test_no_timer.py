#!/usr/bin/python3
"""When the system gives no timer, the program stops before its window ever shows: the
application error box names the failure, and Enter closes it and ends the process with code 1."""
from e2e import *

if not (NOTIMER and os.path.isfile(NOTIMER)):
    bail_out("NOTIMER names no preload library: %r" % NOTIMER)

BOX_CAPTION = "アプリケーション エラー"
MESSAGE = "Timer1.OnTimer の読み込み中のエラー: タイマーを取得できません。"

program = Program({"LD_PRELOAD": NOTIMER})

# Watch for the main window while waiting for the box: it must not map even for a moment.
main_seen = False
box = None
deadline = time.monotonic() + 10
while not box and time.monotonic() < deadline:
    main_seen = main_seen or bool(find_windows("^%s$" % CAPTION, program.pid))
    box = (find_windows("^%s$" % BOX_CAPTION, program.pid) or [None])[0]
    if not program.alive():
        break
    time.sleep(0.02)
if not box:
    how = "it still runs" if program.alive() else "it ended with code %s" % program.wait_exit(1)
    bail_out("no window captioned %s showed and %s; it said: %s"
             % (BOX_CAPTION, how, program.output().replace("\n", " ")))
ok("the application error box shows, captioned " + BOX_CAPTION)


def never_mapped():
    """A window that was never mapped was never managed: openbox put no WM_STATE on it."""
    if main_seen:
        raise Fail("a window ポルカリ was mapped while the box was coming")
    for w in find_windows("^%s$" % CAPTION, program.pid, visible=False):
        if map_state(w) != "IsUnMapped":
            raise Fail("window %s is %s" % (w, map_state(w)))
        if prop(w, "WM_STATE"):
            raise Fail("window %s was managed: WM_STATE %s" % (w, prop(w, "WM_STATE")))


check("the main window was never mapped", never_mapped)

text = " ".join(name for _, name in window_text(BOX_CAPTION, 5))
check_match("the box names the failure class EReadError", text, ".*EReadError.*")
check_match("the box names the module porukari and a code address", text, ".*porukari.*[0-9A-F]{8}.*")
check_match("the box shows the timer message", text, ".*%s.*" % re.escape(MESSAGE))


def box_active():
    if active_window() != box:
        raise Fail("the active window is %s" % active_window())


check("the box has the focus", poll, 3, box_active)
run("xdotool", "key", "Return")
check_eq("Enter closes the box and the process exits with code 1", program.wait_exit(5), 1)

finish()
