"""The end-to-end tests' library: the tests/e2e/test_*.py scripts import it.

A test runs under tests/e2e/run-under-x (a private X display, a window manager and a D-Bus
session with the accessibility bus) and gets PORUKARI (the binary), NOTIMER (a preload that
refuses every timer), FIRSTMAP (the first-map watcher) and SRC (the source tree) from ctest.
It starts the program with Program, waits for its window, reads X properties, the screen and
the accessibility tree (through atspi.py, a fresh client per read), and reports each check as
"ok - ..." or "not ok - ...". A failing check keeps a screenshot of the whole screen in the
failure directory and makes the script exit 1 at finish(); everything started is ended at exit.

A probe is a function that returns when what it looks for holds and raises Fail, saying what it
saw, when it does not: check() reports it, poll() retries it until it holds.
"""
import atexit
import calendar
import math
import os
import re
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

from moods import MOODS, PICTURES

E2E_DIR = os.path.dirname(os.path.abspath(__file__))
SRC = os.environ.get("SRC") or os.path.dirname(os.path.dirname(E2E_DIR))
PORUKARI = os.environ.get("PORUKARI") or os.path.join(SRC, "build", "porukari")
NOTIMER = os.environ.get("NOTIMER", "")
FIRSTMAP = os.environ.get("FIRSTMAP", "")
FAKETIME_LIB = os.environ.get("FAKETIME_LIB", "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1")
# Debian's Python has the AT-SPI bindings; a python3 earlier in PATH may not.
PYTHON = "/usr/bin/python3"
DESKTOP = os.environ.get("E2E_DESKTOP", "openbox")

# The main window's caption, its outer size with the frame and the screen run-under-x gives.
CAPTION = "ポルカリ"
OUTER_W, OUTER_H = 376, 155
SCREEN_W, SCREEN_H = 1280, 1024

NAME = os.environ.get("E2E_NAME") or os.path.splitext(os.path.basename(sys.argv[0]))[0]
TMP = tempfile.mkdtemp(prefix="porukari-e2e.", dir=os.environ.get("TMPDIR", "/tmp"))
RUN = os.path.join(TMP, "run")          # the program's working directory
CONFIG = os.path.join(TMP, "config")    # its XDG_CONFIG_HOME: win.ini lies here
NO_SYSTEM_CONFIG = os.path.join(TMP, "no-system-config")
for d in (RUN, CONFIG, NO_SYSTEM_CONFIG):
    os.makedirs(d)


class Fail(Exception):
    """What a probe saw instead of what it looked for."""


# --- reporting -------------------------------------------------------------------------------

_failed = 0
_shots = 0
_children = []  # processes ended at exit


def fail_dir():
    """Screenshots and logs of failures stay after the run: under the directory ctest runs in
    (the build tree) when it is writable, else under $TMPDIR."""
    if os.environ.get("E2E_FAIL_DIR"):
        return os.environ["E2E_FAIL_DIR"]
    if os.access(os.getcwd(), os.W_OK):
        return os.path.join(os.getcwd(), "e2e-failures", NAME)
    return os.path.join(os.environ.get("TMPDIR", "/tmp"), "porukari-e2e-failures", NAME)


def _screenshot(what):
    global _shots
    os.makedirs(fail_dir(), exist_ok=True)
    _shots += 1
    slug = re.sub(r"-+", "-", re.sub(r"[^A-Za-z0-9]", "-", what))[:50]
    path = os.path.join(fail_dir(), "%02d-%s.png" % (_shots, slug))
    if subprocess.run(["import", "-window", "root", path], stderr=subprocess.DEVNULL).returncode == 0:
        print("#   screenshot: " + path)
    else:
        print("#   (no screenshot could be taken)")


def say(text):
    """A comment line in the report."""
    for line in str(text).splitlines() or [""]:
        print("# " + line, flush=True)


def ok(what):
    print("ok - " + what, flush=True)


def skip(what, why):
    """A check that cannot be made here, and why."""
    print("ok - %s # SKIP %s" % (what, why), flush=True)


def not_ok(what, detail=""):
    global _failed
    _failed += 1
    print("not ok - " + what)
    for line in str(detail).splitlines():
        print("#   " + line)
    sys.stdout.flush()
    _screenshot(what)


def verdict(good, what, detail=""):
    """Reports a judged check: ok, or not ok with the detail shown under it."""
    if good:
        ok(what)
    else:
        not_ok(what, detail)
    return good


def check(what, probe, *args, **kwargs):
    """Passes when the probe holds; what it saw explains a failure. Returns what it returned."""
    try:
        value = probe(*args, **kwargs)
    except Fail as e:
        not_ok(what, str(e))
        return None
    ok(what)
    return value if value is not None else True


def check_eq(what, got, want):
    return verdict(got == want, what, "got:  %r\nwant: %r" % (got, want))


def check_match(what, got, pattern):
    """The whole of got must match the regular expression."""
    return verdict(got is not None and re.fullmatch(pattern, got) is not None, what,
                   "got:  %r\nwant: /%s/" % (got, pattern))


def bail_out(why):
    """Stops the test at once when something it needs is missing (not a check of the program)."""
    global _failed
    _failed += 1
    print("Bail out! " + why, flush=True)
    _screenshot("bail out " + why)
    sys.exit(1)


def finish():
    """Ends the script: 0 when every check passed."""
    if _failed:
        print("# %s: %d check(s) failed; screenshots and logs in %s" % (NAME, _failed, fail_dir()))
        sys.exit(1)
    sys.exit(0)


def _cleanup():
    for p in list(_children) + Program.running:
        try:
            if p.poll() is None:
                os.kill(p.pid, signal.SIGCONT)
                p.kill()
            p.wait(5)
        except Exception:
            pass
    if _failed or sys.exc_info()[0] is not None or getattr(sys, "last_value", None) is not None:
        os.makedirs(fail_dir(), exist_ok=True)
        for f in os.listdir(TMP):
            if f.endswith(".log"):
                shutil.copy(os.path.join(TMP, f), fail_dir())
        for f in os.listdir(RUN):
            if f.startswith("core"):
                shutil.copy(os.path.join(RUN, f), fail_dir())
    shutil.rmtree(TMP, ignore_errors=True)


atexit.register(_cleanup)
signal.signal(signal.SIGTERM, lambda *_: sys.exit(130))
shutil.rmtree(fail_dir(), ignore_errors=True)


# --- waiting ---------------------------------------------------------------------------------

def poll(timeout, probe, *args, interval=0.02):
    """Tries the probe until it holds (returns what it returned) or timeout seconds pass (raises
    its last Fail, saying it was still so)."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            return probe(*args)
        except Fail as e:
            if time.monotonic() > deadline:
                raise Fail("%s\n(still so after %g s)" % (e, timeout)) from None
        time.sleep(interval)


def holds(probe, *args):
    """Whether the probe holds now."""
    try:
        probe(*args)
        return True
    except Fail:
        return False


def stays(seconds, probe, *args, interval=0.05):
    """The probe holds at every look for that long (a change would show within it)."""
    deadline = time.monotonic() + seconds
    while True:
        probe(*args)
        if time.monotonic() >= deadline:
            return
        time.sleep(interval)


def wait_for_file(path, timeout, pattern=None):
    """Waits until the file exists (and holds a line matching pattern); False if it never did."""
    def there():
        if not os.path.exists(path):
            raise Fail("no " + path)
        if pattern and not any(re.search(pattern, l) for l in read_lines(path)):
            raise Fail("nothing like /%s/ in %s" % (pattern, path))
    try:
        poll(timeout, there, interval=0.005)
        return True
    except Fail:
        return False


def read_lines(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()
    except OSError:
        return []


def run(*cmd, input=None):
    """The output of a command (its errors dropped); empty when it could not run."""
    try:
        return subprocess.run(cmd, input=input, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True).stdout
    except OSError:
        return ""


def xdotool(*args):
    """xdotool's output split into words (window ids, shell assignments); its errors dropped."""
    return run("xdotool", *[str(a) for a in args]).split()


def start_helper(*cmd, **kwargs):
    """Starts a helper process (a window to stack against, a listener) that ends at exit."""
    log = open(os.path.join(TMP, "helper.%d.log" % (len(_children) + 1)), "w")
    p = subprocess.Popen(cmd, stdout=kwargs.pop("stdout", log), stderr=kwargs.pop("stderr", log), **kwargs)
    _children.append(p)
    return p


def end(process):
    if process.poll() is None:
        process.terminate()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


# --- the program -----------------------------------------------------------------------------

def write_win_ini(*lines):
    """Writes the profile the program reads with an [intl] section of these lines."""
    with open(os.path.join(CONFIG, "win.ini"), "wb") as f:
        f.write(b"[intl]\r\n")
        for line in lines:
            f.write((line.encode("utf-8") if isinstance(line, str) else line) + b"\r\n")


def remove_win_ini():
    path = os.path.join(CONFIG, "win.ini")
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    elif os.path.lexists(path):
        os.remove(path)


def copy_pictures():
    """The pictures of the moods in the program's working directory, fresh."""
    for f in os.listdir(RUN):
        if f.endswith(".bmp"):
            os.remove(os.path.join(RUN, f))
    for picture in PICTURES:
        shutil.copy(os.path.join(SRC, "pictures", picture), RUN)


def fake_time(start):
    """The environment that makes the program's clock start at the local time 'YYYY-MM-DD
    hh:mm:ss' and run on. File times stay true (NO_FAKE_STAT): faked ones make fontconfig's cache
    look stale, and every later start on the machine would then rescan the fonts for seconds."""
    return {"LD_PRELOAD": FAKETIME_LIB, "FAKETIME": "@" + start, "DONT_FAKE_MONOTONIC": "1", "NO_FAKE_STAT": "1"}


class Program:
    """One run of the program in its own directory with its own settings."""
    running = []
    runs = 0

    def __init__(self, env=None, unset=(), wrapper=()):
        """wrapper: a command that runs the program as its last word (and execs it, so that pid
        stays the program's)."""
        if not os.access(PORUKARI, os.X_OK):
            bail_out("no program at " + PORUKARI)
        Program.runs += 1
        self.log = os.path.join(TMP, "porukari.%d.log" % Program.runs)
        e = dict(os.environ, XDG_CONFIG_HOME=CONFIG, XDG_CONFIG_DIRS=NO_SYSTEM_CONFIG)
        for name in unset:
            e.pop(name, None)
        e.update(env or {})
        with open(self.log, "w") as log:
            # A crash leaves its core in the run directory, which a failure keeps.
            self.process = subprocess.Popen(
                [*wrapper, PORUKARI], cwd=RUN, env=e, stdout=log, stderr=subprocess.STDOUT,
                preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CORE, (-1, -1)))
        self.pid = self.process.pid
        self.rc = None
        self.window = None
        Program.running.append(self.process)

    def alive(self):
        return self.process.poll() is None

    def output(self):
        with open(self.log, encoding="utf-8", errors="replace") as f:
            return f.read()

    def wait_exit(self, timeout=5):
        """Waits for the program to end; its exit code, or None if it did not end."""
        try:
            self.rc = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.rc = None
        return self.rc

    def stop(self):
        """Ends the program if it still runs and collects it."""
        if self.alive():
            os.kill(self.pid, signal.SIGCONT)
            self.process.terminate()
            if self.wait_exit(5) is None:
                self.process.kill()
                self.process.wait()
        if self.process in Program.running:
            Program.running.remove(self.process)

    def close(self, timeout=5):
        """Closes the main window through the window manager; the exit code, or None."""
        run("wmctrl", "-i", "-c", str(self.window))
        return self.wait_exit(timeout)

    def main_window(self, timeout=10):
        """The main window's id once it shows; bails out when it does not: every later check
        needs it."""
        self.window = wait_window(CAPTION, timeout, self)
        if self.window:
            return self.window
        if self.alive():
            bail_out("the window %s did not show within %g s" % (CAPTION, timeout))
        self.wait_exit(1)
        bail_out("the program ended with code %s before its window showed: %s"
                 % (self.rc, self.output().replace("\n", " ")))


def rss_kib(pid):
    """The resident memory of a process (VmRSS) in KiB, or None once it is gone."""
    for line in read_lines("/proc/%d/status" % pid):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return None


# --- windows ---------------------------------------------------------------------------------

def find_windows(name=None, pid=None, visible=True, cls=None):
    """The ids of the windows (of the process pid) whose WM_NAME matches name, as xdotool
    search finds them."""
    cmd = ["xdotool", "search", "--all"]
    if visible:
        cmd.append("--onlyvisible")
    if pid:
        cmd += ["--pid", str(pid)]
    if cls:
        cmd += ["--class", cls]
    if name is not None:
        cmd += ["--name", name]
    return [int(w) for w in run(*cmd).split()]


def wait_window(name, timeout=10, program=None):
    """The id of the mapped window called name (of the program) as soon as it shows, or None
    after timeout seconds or once the program ended."""
    deadline = time.monotonic() + timeout
    while True:
        found = find_windows("^%s$" % re.escape(name), program.pid if program else None)
        if found:
            return found[0]
        if time.monotonic() > deadline or (program and not program.alive()):
            return None
        time.sleep(0.02)


def prop(window, name):
    """The value of one property as xprop prints it after "NAME = " (or, for a property xprop
    spells out over several lines such as WM_STATE, those lines), or ""."""
    out, several = [], False
    for line in run("xprop", "-id", str(window), "-notype", name).splitlines():
        if line.startswith(name + " = "):
            out.append(line[len(name) + 3:])
        elif line == name + ":":
            several = True
        elif several and line[:1] in (" ", "\t"):
            out.append(line.strip())
    return "\n".join(out)


def root_prop(name):
    line = run("xprop", "-root", "-notype", name)
    return line.partition(" = ")[2].strip() if " = " in line else line.partition("# ")[2].strip()


def window_ids(text):
    """The window ids in a property value such as "window id # 0x1, 0x2"."""
    return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", text)]


def caption(window):
    return prop(window, "WM_NAME").strip('"')


def icon_name(window):
    """WM_ICON_NAME, which the program sets to its title."""
    return prop(window, "WM_ICON_NAME").strip('"')


def _wininfo(window, *opts):
    return run("xwininfo", *opts, "-id", str(window))


def map_state(window):
    m = re.search(r"Map State: (\w+)", _wininfo(window))
    return m[1] if m else ""


def client_geometry(window):
    """(x, y, width, height) of the client area in root coordinates; raises Fail when the window
    is gone."""
    info = _wininfo(window)
    m = [re.search(p, info, re.M) for p in (r"Absolute upper-left X:\s+(-?\d+)", r"Absolute upper-left Y:\s+(-?\d+)",
                                            r"^\s+Width: (\d+)", r"^\s+Height: (\d+)")]
    if not all(m):
        raise Fail("no window %s" % window)
    return tuple(int(x[1]) for x in m)


def scroll_to_seconds(window, scale=1):
    """Scrolls the client area to its right end, where the clock line's seconds show and every
    second changes what shows: three clicks in the horizontal scroll bar's trough, a page each,
    at a point that scales with QT_SCALE_FACTOR; then the pointer leaves the window."""
    _, _, width, height = client_geometry(window)
    for _ in range(3):
        run("xdotool", "mousemove", "--window", str(window), str(round(width - 45 * scale)),
            str(round(height - 5 * scale)), "click", "1")
        time.sleep(0.2)
    run("xdotool", "mousemove", "0", "0")


def frame_extents(window):
    """(left, right, top, bottom) of the window manager's frame, or None when it says none."""
    e = [int(v) for v in re.findall(r"-?\d+", prop(window, "_NET_FRAME_EXTENTS"))]
    return tuple(e) if len(e) == 4 else None


def has_frame_extents(window):
    if not frame_extents(window):
        raise Fail("no _NET_FRAME_EXTENTS")


def outer_geometry(window):
    """(x, y, width, height) of the window with its frame."""
    x, y, w, h = client_geometry(window)
    e = frame_extents(window)
    if not e:
        raise Fail("no frame extents")
    l, r, t, b = e
    return x - l, y - t, w + l + r, h + t + b


def frame_of(window):
    """The window manager's frame around a client: the child of the root that holds it."""
    w = window
    while True:
        m = re.search(r"Parent window id: (0x[0-9a-f]+)", _wininfo(w, "-children"))
        if not m:
            raise Fail("no parent of window %s" % w)
        parent = int(m[1], 16)
        if "Parent window id: 0x0 " in _wininfo(parent, "-children"):
            return w
        w = parent


def visible_frame_size(window):
    """(width, height) of the frame as it shows on the screen, for a window manager that does not
    say how wide its frame is: the frame window's picture without the transparent (black)
    shadow round it."""
    frame = frame_of(window)
    size = run("sh", "-c", "import -window %d ppm:- 2>/dev/null | convert ppm:- -fuzz 5%% -trim -format '%%w %%h' info:"
               % frame).split()
    if len(size) != 2:
        raise Fail("no picture of the frame")
    return int(size[0]), int(size[1])


def outer_size(window):
    """(width, height) with the frame, from _NET_FRAME_EXTENTS where the window manager publishes
    them, else as the frame shows."""
    if frame_extents(window):
        return outer_geometry(window)[2:]
    return visible_frame_size(window)


def outer_size_is(window, size=(OUTER_W, OUTER_H)):
    got = outer_size(window)
    if got != size:
        raise Fail("outer size %d x %d" % got)


def size_stays(window, seconds):
    """The outer size is the window's own at every look for that long."""
    stays(seconds, outer_size_is, window)


def size_comes_back(window, seconds):
    """The outer size is back to the window's own within a second and then stays so, for a window
    manager that carries out a resize the size hints forbid, which the window then undoes; says
    what size it took back from."""
    seen = []

    def back():
        try:
            outer_size_is(window)
        except Fail as e:
            seen.append(str(e))
            raise
    poll(1, back)
    size_stays(window, seconds)
    return "(put back from %s)" % seen[-1] if seen else None


def first_map_watch(seconds=0.3):
    """Starts watching for the main window's first map; call it just before the program starts.
    Its outer_sizes() then tell what it saw."""
    return FirstMap(seconds)


class FirstMap:
    def __init__(self, seconds):
        if not os.access(FIRSTMAP, os.X_OK):
            bail_out("FIRSTMAP names no watcher: %r" % FIRSTMAP)
        self.out = os.path.join(TMP, "firstmap.out")
        with open(self.out, "w") as f:
            # The grab at the map leaves out the picture area, which the first paint may have drawn.
            self.process = start_helper(FIRSTMAP, CAPTION, str(seconds), "4,4,124,124", stdout=f,
                                        stderr=subprocess.STDOUT)
        if not wait_for_file(self.out, 5, "ready"):
            bail_out("the first-map watcher did not start")

    def records(self):
        """(client width, height, extents or None) from the first map on."""
        self.process.wait()
        rows = []
        for line in read_lines(self.out):
            f = line.split()
            if f and f[0] in ("first", "then"):
                rows.append((int(f[1]), int(f[2]), None if f[3] == "-" else tuple(map(int, f[3:7]))))
        return rows

    def nonwhite(self):
        """"NONWHITE of TOTAL" pixels of the client area, the picture area left out, that were not
        white as the window first showed (before the program's first paint)."""
        self.process.wait()
        for line in read_lines(self.out):
            f = line.split()
            if f[:1] == ["grab"]:
                return "%s of %s" % (f[1], f[2])
        return "no grab"

    def check_white(self):
        """Checks that the client area showed white when the window first came on the screen.
        A loaded machine may run the program's first paint before the watcher's grab: what the
        grab holds then is the program's drawing, and the check is skipped."""
        what = "the client area is white from the first map on"
        self.process.wait()
        if "late" in read_lines(self.out):
            skip(what, "the program had drawn in the window before the watcher could grab it")
        else:
            check_match(what, self.nonwhite(), "0 of [0-9]+")

    def client_sizes(self):
        sizes = []
        for w, h, _ in self.records():
            if not sizes or sizes[-1] != "%dx%d" % (w, h):
                sizes.append("%dx%d" % (w, h))
        return sizes

    def outer_sizes(self):
        """The outer sizes (client plus _NET_FRAME_EXTENTS) the window had from its first map on,
        as "WxH" with repeats left out; extents published only after the map count from the
        start. With no extents at all, the client sizes."""
        rows = self.records()
        if not rows:
            return ["never mapped"]
        extents, last = [], None
        for _, _, e in reversed(rows):
            last = e or last
            extents.append(last or (0, 0, 0, 0))
        extents.reverse()
        sizes = []
        for (w, h, _), (l, r, t, b) in zip(rows, extents):
            s = "%dx%d" % (w + l + r, h + t + b)
            if not sizes or sizes[-1] != s:
                sizes.append(s)
        return sizes


# _MOTIF_WM_HINTS of a fixed-size frame with all its buttons: functions and decorations given;
# move, minimise, maximise and close; border, title, menu, minimise and maximise boxes.
FIXED_FRAME_MOTIF_HINTS = "0x3, 0x3c, 0x7a, 0x0, 0x0"


def names(window):
    """"WM_NAME|_NET_WM_NAME|WM_ICON_NAME|_NET_WM_ICON_NAME" of a window."""
    return "|".join(prop(window, p) for p in ("WM_NAME", "_NET_WM_NAME", "WM_ICON_NAME", "_NET_WM_ICON_NAME"))


def names_for(title):
    """names() of the main window when the application title is title."""
    return '"%s"|"%s"|"%s"|"%s"' % (CAPTION, CAPTION, title, title)


def active_window():
    # (xfwm4 writes a second window after the active one)
    ids = window_ids(root_prop("_NET_ACTIVE_WINDOW"))
    return ids[0] if ids else None


def activate_another_window(geometry="400x200+500+450"):
    """Shows an xmessage window, has the window manager activate it (which raises it) and
    returns (its process, its id)."""
    helper = start_helper("xmessage", "-geometry", geometry, "raised later")

    def shows():
        found = find_windows(cls="^Xmessage$")
        if not found:
            raise Fail("no xmessage window")
        return found[0]
    try:
        other = poll(10, shows)
    except Fail:
        bail_out("xmessage did not show")
    run("wmctrl", "-i", "-a", str(other))

    def active():
        if active_window() != other:
            raise Fail("the active window is %s" % active_window())
    try:
        poll(3, active)
    except Fail:
        bail_out("the window manager did not activate xmessage")
    return helper, other


def above(window, other):
    """window is above other in _NET_CLIENT_LIST_STACKING and in the order of the frames."""
    stacking = window_ids(root_prop("_NET_CLIENT_LIST_STACKING"))  # bottom to top
    if not (window in stacking and other in stacking and stacking.index(window) > stacking.index(other)):
        raise Fail("_NET_CLIENT_LIST_STACKING (bottom to top): " + " ".join("0x%x" % w for w in stacking))
    # The frames on the root must agree; xwininfo lists them top to bottom.
    frames = [int(w, 16) for w in re.findall(r"^\s+(0x[0-9a-f]+)", run("xwininfo", "-root", "-children"), re.M)]
    ours, theirs = frame_of(window), frame_of(other)
    if not (ours in frames and theirs in frames and frames.index(ours) < frames.index(theirs)):
        raise Fail("the frames on the root, top to bottom: " + " ".join("0x%x" % w for w in frames))


def hidden(window):
    """The window is minimised: unmapped or _NET_WM_STATE_HIDDEN."""
    if map_state(window) == "IsViewable" and "_NET_WM_STATE_HIDDEN" not in prop(window, "_NET_WM_STATE"):
        raise Fail("the window shows")


def shown(window):
    if map_state(window) != "IsViewable" or "_NET_WM_STATE_HIDDEN" in prop(window, "_NET_WM_STATE"):
        raise Fail("the window is %s, %s" % (map_state(window), prop(window, "_NET_WM_STATE")))


def popup_windows(program):
    """The windows the program has mapped as popups (override-redirect, viewable), as
    (id, x, y, width, height)."""
    found = []
    for w in re.findall(r"^\s+(0x[0-9a-f]+)", run("xwininfo", "-root", "-children"), re.M):
        info = _wininfo(int(w, 16))
        if "Override Redirect State: yes" in info and "Map State: IsViewable" in info \
                and prop(w, "_NET_WM_PID") == str(program.pid):
            found.append((int(w, 16),) + client_geometry(int(w, 16)))
    return found


def popup_open(program):
    found = popup_windows(program)
    if not found:
        raise Fail("no popup window")
    return found


def popup_closed(program):
    found = popup_windows(program)
    if found:
        raise Fail("still open: %s" % found)


# A point of bare window in client coordinates: above the date line, right of the picture.
BARE_X, BARE_Y = 200, 5


MOOD_ITEMS = len(MOODS)


def choose_mood(program, n):
    """Presses the right button over bare window and clicks the nth item of the menu (1 is the
    top one, MOODS[0]); raises Fail when the menu does not open or close. The item is clicked
    rather than reached with Down keys: keys pressed in the moment between the menu's map and its
    keyboard grab go to the main window, and a busy machine then chose another item now and then."""
    cx, cy, _, _ = client_geometry(program.window)
    run("xdotool", "mousemove", str(cx + BARE_X), str(cy + BARE_Y), "click", "3")
    try:
        _, px, py, pw, ph = poll(3, popup_open, program)[0]
    except Fail:
        raise Fail("the menu did not open") from None
    # The items stand one under another and fill the menu's height but for a thin margin, so
    # the middle of the nth of MOOD_ITEMS equal parts is always inside the nth item.
    item_y = py + int((n - 0.5) * ph / MOOD_ITEMS)
    run("xdotool", "mousemove", str(px + pw // 2), str(item_y))
    run("xdotool", "click", "1")
    try:
        poll(3, popup_closed, program)
    except Fail:
        raise Fail("the menu did not close") from None


def error_box(program):
    """The id of a visible window of the program other than the main window, if one shows."""
    for w in find_windows(".", program.pid):
        if w != program.window:
            return w
    return None


def wait_error_box(program, timeout=3):
    def shows():
        box = error_box(program)
        if not box:
            raise Fail("only the main window shows")
        return box
    return poll(timeout, shows)


# --- pictures --------------------------------------------------------------------------------

def bmp24(width, height, colour=(0xff, 0xff, 0xff)):
    """A 24-bit bitmap of one colour (R, G, B), with the 40-byte header the program reads: rows
    of 3 * width bytes, padded to four."""
    row = bytes(colour[::-1]) * width
    row += b"\0" * (-len(row) % 4)
    data = len(row) * height
    head = b"BM" + struct.pack("<IHHI", 54 + data, 0, 0, 54)
    head += struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, data, 2835, 2835, 0, 0)
    return head + row * height


class Picture:
    """RGB pixels, 8 bits a channel, rows top to bottom."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @staticmethod
    def from_ppm(ppm):
        fields, at = [], 0
        while len(fields) < 4:
            m = re.compile(rb"\s*(#[^\n]*\n\s*)*(\S+)").match(ppm, at)
            if not m:
                raise Fail("no picture")
            fields.append(m[2])
            at = m.end()
        if fields[0] != b"P6" or fields[3] != b"255":
            raise Fail("a picture of an unknown form")
        w, h = int(fields[1]), int(fields[2])
        return Picture(w, h, ppm[at + 1:at + 1 + 3 * w * h])

    @staticmethod
    def load(path):
        """A picture file, as ImageMagick reads it."""
        return Picture.from_ppm(_ppm(["convert", path, "-depth", "8", "ppm:-"]))

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def pixels(self):
        """(x, y, (r, g, b)) of every pixel."""
        d, w = self.data, self.width
        for i in range(0, len(d), 3):
            yield (i // 3) % w, (i // 3) // w, (d[i], d[i + 1], d[i + 2])

    def crop(self, x, y, w, h):
        """The part w x h at x, y (what of it lies inside)."""
        x0, y0 = max(x, 0), max(y, 0)
        x1, y1 = min(x + w, self.width), min(y + h, self.height)
        if x1 <= x0 or y1 <= y0:
            return Picture(0, 0, b"")
        rows = [self.data[3 * (r * self.width + x0):3 * (r * self.width + x1)] for r in range(y0, y1)]
        return Picture(x1 - x0, y1 - y0, b"".join(rows))

    def fill(self, x, y, w, h, colour=(255, 255, 255)):
        """A copy with the rectangle w x h at x, y painted over."""
        data = bytearray(self.data)
        for r in range(max(y, 0), min(y + h, self.height)):
            x0, x1 = max(x, 0), min(x + w, self.width)
            data[3 * (r * self.width + x0):3 * (r * self.width + x1)] = bytes(colour) * (x1 - x0)
        return Picture(self.width, self.height, bytes(data))


def _ppm(cmd):
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if p.returncode != 0 or not p.stdout:
        raise Fail("no picture from %s" % " ".join(cmd))
    return p.stdout


def screen_shot(x, y, w, h):
    """The screen's pixels in w x h at x, y."""
    return Picture.from_ppm(_ppm(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y),
                                  "+repage", "-depth", "8", "ppm:-"]))


def client_shot(window):
    """The client area as the screen shows it."""
    return screen_shot(*client_geometry(window))


def white_share(picture):
    """The share (0..1) of pure white pixels."""
    n = picture.width * picture.height
    white = sum(1 for i in range(0, len(picture.data), 3) if picture.data[i:i + 3] == b"\xff\xff\xff")
    return white / n if n else 0.0


def not_white(picture, ox=0, oy=0):
    """The pixels that are not pure white as "x,y: #RRGGBB" (coordinates plus ox, oy), ten at
    most and how many more; "" when all are white."""
    found = [(x, y, c) for x, y, c in picture.pixels() if c != (255, 255, 255)]
    lines = ["%d,%d: #%02X%02X%02X" % (x + ox, y + oy, *c) for x, y, c in found[:10]]
    if len(found) > 10:
        lines.append("... and %d more" % (len(found) - 10))
    return "\n".join(lines)


def differing(a, b, fuzz=0.0):
    """How many pixels of two pictures differ by more than fuzz (a share of full scale, as a
    root mean square over the channels); every pixel when their sizes differ."""
    if (a.width, a.height) != (b.width, b.height):
        return max(a.width * a.height, b.width * b.height, 1)
    limit = (fuzz * 255) ** 2 * 3
    da, db = a.data, b.data
    n = 0
    for i in range(0, len(da), 3):
        if da[i:i + 3] != db[i:i + 3]:
            d = (da[i] - db[i]) ** 2 + (da[i + 1] - db[i + 1]) ** 2 + (da[i + 2] - db[i + 2]) ** 2
            if d > limit:
                n += 1
    return n


# The colour of text on the white window, pixel by pixel: clRed text draws (255, 0, 0) at its
# core, black text (0, 0, 0); the antialiased edges between them and the white ground are pink
# or grey. A pixel is red when clearly red, dark when clearly dark grey or black, otherwise
# coloured when its channels lie far apart (a pink edge, any other colour), else pale (a grey
# edge, white).
RED_MIN_R, RED_MAX_GB = 180, 90
DARK_MAX = 90
COLOURED_SPREAD = 60
TEXT_MIN_PIXELS = 10  # fewer of a colour is no text of that colour


def colour_counts(picture):
    """(red, coloured, dark): how many pixels of each kind the picture holds."""
    red = coloured = dark = 0
    d = picture.data
    for i in range(0, len(d), 3):
        r, g, b = d[i], d[i + 1], d[i + 2]
        if r >= RED_MIN_R and g <= RED_MAX_GB and b <= RED_MAX_GB:
            red += 1
        elif max(r, g, b) <= DARK_MAX:
            dark += 1
        elif max(r, g, b) - min(r, g, b) >= COLOURED_SPREAD:
            coloured += 1
    return red, coloured, dark


def text_colour(picture):
    """What colour the text in the picture has: "red" (red pixels and no dark ones), "black"
    (dark pixels and no coloured ones), "white" (no text at all), else "mixed" with the counts."""
    red, coloured, dark = colour_counts(picture)
    if red >= TEXT_MIN_PIXELS and dark == 0:
        return "red"
    if dark >= TEXT_MIN_PIXELS and red + coloured == 0:
        return "black"
    if red + coloured + dark == 0:
        return "white"
    return "mixed: %d red, %d other coloured, %d dark grey pixels" % (red, coloured, dark)


# The date line's area in client coordinates: 48 pixels high at 144, 12, and wide enough for
# every mood's text within the visible part of the window (left of the vertical scroll bar).
DATE_AREA = (144, 12, 200, 48)


def date_line_colour_is(program, want):
    """The date line shows in that colour on the screen now (text_colour)."""
    got = text_colour(client_shot(program.window).crop(*DATE_AREA))
    if got != want:
        raise Fail("the date line's area is " + got)


# --- the accessibility tree ------------------------------------------------------------------

def atspi(*args):
    """Runs the reader of the accessibility tree, tests/e2e/atspi.py (a fresh client each time;
    its commands are listed at its top): (exit code, output, errors)."""
    p = subprocess.run([PYTHON, os.path.join(E2E_DIR, "atspi.py")] + [str(a) for a in args],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return p.returncode, p.stdout, p.stderr


def atspi_listen(*args, out=None):
    """Starts atspi.py in the background, its output in the file out; returns the process."""
    out = out or os.path.join(TMP, "atspi-%s.%d.out" % (args[0], len(_children) + 1))
    with open(out, "w") as f:
        p = start_helper(PYTHON, os.path.join(E2E_DIR, "atspi.py"), *[str(a) for a in args], stdout=f,
                         stderr=subprocess.STDOUT)
    p.out = out
    return p


class Lines:
    """The main window's date line and clock line, with their screen boxes (x, y, w, h)."""

    def __init__(self, date, clock, date_box, clock_box):
        self.date, self.clock, self.date_box, self.clock_box = date, clock, date_box, clock_box

    def corners(self):
        return "date line at %d %d, clock line at %d %d" % (self.date_box[:2] + self.clock_box[:2])


def lines(program, timeout=5):
    """The main window's lines, an error box left out; raises Fail when they cannot be read."""
    rc, out, err = atspi("lines", program.pid, timeout)
    rows = out.split("\n")
    if rc != 0 or len(rows) < 4:
        raise Fail(err.strip() or "the lines could not be read")
    return Lines(rows[0], rows[1], tuple(map(int, rows[2].split())), tuple(map(int, rows[3].split())))


def first_tick_text(program, timeout=6):
    """Waits for the clock line's first text and returns it (None if it stays empty)."""
    _, out, _ = atspi("first-tick", program.pid, timeout)
    m = re.search(r"^tick [0-9.]+ (.+)$", out, re.M)
    return m[1] if m else None


def wait_line(program, line, text, timeout=3):
    """Waits until the line ("date" or "clock") reads text; returns what it read last."""
    return atspi("wait", program.pid, line, text, timeout)[1].rstrip("\n")


def next_line(program, line, old, timeout=3):
    """The line once it reads something else than old, or None."""
    rc, out, _ = atspi("change", program.pid, line, old, timeout)
    return out.rstrip("\n") if rc == 0 else None


def tree(program, timeout=5):
    """Every node of the program's tree as (depth, role, name, (x, y, w, h) or None, showing)."""
    nodes = []
    for row in atspi("tree", program.pid, timeout)[1].splitlines():
        depth, role, name, box, showing = row.split("\t")
        box = None if box.startswith("-") else tuple(map(int, box.split()))
        nodes.append((int(depth), role, name, box, showing == "showing"))
    return nodes


def node_named(program, name):
    """(role, box) of the node with that name, or None."""
    for _, role, n, box, _ in tree(program, 3):
        if n == name:
            return role, box
    return None


def window_text(title, timeout=3):
    """(role, name) of everything named in the window titled title."""
    return [tuple(row.split("\t", 1)) for row in atspi("window-text", title, timeout)[1].splitlines()]


def box_text(box):
    """The texts in an error box, its caption and button left out."""
    return "\n".join(name for role, name in window_text(caption(box))
                     if role not in ("alert", "dialog", "push button"))


def scroll_bar_top(program, timeout=3):
    """The top edge (screen y) of the horizontal scroll bar."""
    rc, out, err = atspi("scroll-bar", program.pid, timeout)
    if rc != 0:
        raise Fail(err.strip())
    return int(out)


# --- time ------------------------------------------------------------------------------------

CLOCK_12 = r"(1[0-2]|[1-9]):[0-5][0-9]:[0-5][0-9] (am|pm)"


def clock_text(epoch, utc=False):
    """The clock line of the default settings for that time: "9:05:07 am"."""
    t = (time.gmtime if utc else time.localtime)(math.floor(epoch))
    return "%d:%02d:%02d %s" % ((t.tm_hour + 11) % 12 + 1, t.tm_min, t.tm_sec, "am" if t.tm_hour < 12 else "pm")


def seconds_of(text):
    """The second of the day a clock line of the default settings shows, or None."""
    m = re.fullmatch(r"(\d+):(\d\d):(\d\d) (am|pm)", text or "")
    if not m:
        return None
    return (int(m[1]) % 12 + (12 if m[4] == "pm" else 0)) * 3600 + int(m[2]) * 60 + int(m[3])


def read_record(path):
    """The lines "EPOCH TEXT" that atspi.py watch wrote, the first (the text at the start) left
    out, as (epoch, text)."""
    rows = []
    for line in read_lines(path)[1:]:
        at, _, text = line.partition(" ")
        rows.append((float(at), text))
    return rows


def show_record(rows, offset=0.0):
    """Rows of a record, each with how far into its second it came."""
    return "\n".join("%.3f (+%3d ms) %s" % (at, ((at + offset) % 1) * 1000, text) for at, text in rows)


def sleep_until_fraction(fraction, now=time.time):
    """Sleeps until the clock now() is fraction (0..1) into a second, at least 50 ms from now:
    the moment a step of a test is meant to happen, far from any tick."""
    t = now()
    d = fraction - (t - math.floor(t))
    while d < 0.05:
        d += 1
    time.sleep(d)


def sleep_until(epoch):
    """Sleeps until the real clock passes that time."""
    time.sleep(max(0.0, epoch - time.time()))


class MovableClock:
    """A wall clock that is set while the program runs: libfaketime reads an offset from a file
    on every call (FAKETIME_TIMESTAMP_FILE with FAKETIME_NO_CACHE), so the program's wall clock
    is the real one plus that offset, and writing a new offset sets its clock, as `date -s`
    would set the machine's. Monotonic time stays real, so the program's timers keep real time.
    Each change is logged with the real time it was made: (real epoch, offset, what)."""

    def __init__(self):
        self.file = os.path.join(TMP, "faketime.rc")
        self.offset = 0.0
        self.log = []
        # In UTC, so that the faked hours are what the tests compute. FAKETIME must not be set:
        # it would win over the file.
        self.env = {"LD_PRELOAD": FAKETIME_LIB, "FAKETIME_TIMESTAMP_FILE": self.file, "FAKETIME_NO_CACHE": "1",
                    "DONT_FAKE_MONOTONIC": "1", "NO_FAKE_STAT": "1", "TZ": "UTC"}

    def set_offset(self, offset, what):
        """From now on the program's clock is the real one plus offset seconds. The file is
        replaced whole, so libfaketime never reads it half written (it would then fall back to
        the real time for that call)."""
        self.offset = offset
        with open(self.file + ".new", "w") as f:
            f.write("%+.3f\n" % offset)
        os.replace(self.file + ".new", self.file)
        self.log.append((time.time(), offset, what))

    def start_at(self, start):
        """The faked clock reads the UTC time 'YYYY-MM-DD hh:mm:ss' now, keeping the real clock's
        fraction of a second: the two clocks' seconds begin together until a jump by a fraction
        of a second moves them apart."""
        epoch = calendar.timegm(time.strptime(start, "%Y-%m-%d %H:%M:%S"))
        self.set_offset(epoch - math.floor(time.time()), "start at " + start)

    def jump(self, seconds, what):
        self.set_offset(round(self.offset + seconds, 3), what)

    def mark(self, what):
        self.log.append((time.time(), self.offset, what))

    def now(self):
        return time.time() + self.offset


# --- installations ---------------------------------------------------------------------------

BUILD_DIR = os.path.dirname(os.path.abspath(PORUKARI))
CHANGELOG = os.path.join(SRC, "debian", "changelog")


def desktop_value(entry, key):
    """The value of key in the [Desktop Entry] group of a desktop file (key[xx] lines are
    others), or None."""
    group = None
    for line in read_lines(entry):
        if line.startswith("["):
            group = line
        elif group == "[Desktop Entry]" and line.startswith(key + "="):
            return line[len(key) + 1:]
    return None


def changelog(field):
    """A field of the changelog's top entry (Version, Date, ...)."""
    return run("dpkg-parsechangelog", "-l", CHANGELOG, "-S", field).strip()


def upstream_version():
    """The package version without its Debian revision."""
    return changelog("Version").rpartition("-")[0] or changelog("Version")


def same_pixels(a, b):
    """The two picture files have the same size and the same pixels, transparency included."""
    p = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, text=True)
    if p.returncode != 0:
        raise Fail("%s and %s differ in %s pixels" % (a, b, p.stdout.strip()))


def succeeds(*cmd, silent=False):
    """A probe: the command succeeds (and with silent prints nothing: validators print their
    warnings and still exit 0); its output explains a failure."""
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if p.returncode != 0 or (silent and p.stdout):
        raise Fail(p.stdout.strip() or "exit code %d" % p.returncode)
    return p.stdout


def launch_entry(what, root, entry, bindir):
    """Starts the program as a launcher does from a desktop entry: the command of Exec= (found in
    bindir when it is a bare name, as on PATH) in the directory of Path=, both under root (a
    DESTDIR, or "" for the real system). Then checks that the window shows, that the program runs
    in the data directory with the moods' pictures, that the window's class is the entry's
    StartupWMClass, and that closing the window ends it with 0."""
    command = (desktop_value(entry, "Exec") or "").split(" ")[0]
    command = root + command if command.startswith("/") else os.path.join(root + bindir, command)
    directory = root + (desktop_value(entry, "Path") or "")
    if not os.access(command, os.X_OK):
        return not_ok(what + ": Exec= names an installed program", command)
    if not os.path.isdir(directory):
        return not_ok(what + ": Path= names an installed directory", directory)
    log = os.path.join(TMP, "launch.log")
    with open(log, "w") as f:
        launched = subprocess.Popen([command], cwd=directory, stdout=f, stderr=subprocess.STDOUT)
    Program.running.append(launched)
    window = wait_window(CAPTION, 20)
    if not verdict(window, what + ": the window shows", "\n".join(read_lines(log))):
        return
    check_eq(what + ": the window belongs to the launched process", prop(window, "_NET_WM_PID"), str(launched.pid))
    cwd = "/proc/%d/cwd" % launched.pid
    check_eq(what + ": the program runs in the data directory", os.readlink(cwd), os.path.realpath(directory))
    check_eq(what + ": its working directory holds the moods' pictures",
             [p for p in PICTURES if not os.path.isfile(os.path.join(cwd, p))], [])
    wm_class = desktop_value(entry, "StartupWMClass")
    verdict('"%s"' % wm_class in prop(window, "WM_CLASS"), what + ": StartupWMClass is one of the window's WM_CLASS names",
            "StartupWMClass=%s, window: %s" % (wm_class, prop(window, "WM_CLASS")))
    run("wmctrl", "-i", "-c", str(window))
    try:
        check_eq(what + ": closing the window ends the program with exit code 0", launched.wait(10), 0)
    except subprocess.TimeoutExpired:
        not_ok(what + ": closing the window ends the program", "still running 10 s after wmctrl -c")
        launched.kill()
        launched.wait()


# --- what the frame offers -------------------------------------------------------------------

# The same hints where the window manager would not maximise the window: without the maximise
# function and box.
FIXED_FRAME_NO_MAXIMISE_MOTIF_HINTS = "0x3, 0x2c, 0x3a, 0x0, 0x0"
# Whether each desktop lists maximising among a fixed-size window's allowed actions: icewm does
# (and maximises it), weston keeps no such list (and maximises it), the others leave it out.
MAXIMISE_ALLOWED = {"openbox": False, "mutter": False, "kwin_x11": False, "xfwm4": False, "icewm": True,
                    "weston": None, "mutter_wayland": False}


def maximise_allowed(window):
    """Whether _NET_WM_ALLOWED_ACTIONS lists maximising either way; None without the list."""
    out = run("xprop", "-id", str(window), "_NET_WM_ALLOWED_ACTIONS")
    if "=" not in out:
        return None
    return "_NET_WM_ACTION_MAXIMIZE_HORZ" in out or "_NET_WM_ACTION_MAXIMIZE_VERT" in out


def frame_offers_what_acts(window):
    """The frame's Motif hints ask for a maximise box only where the window manager allows
    maximising, as the desktop's row in MAXIMISE_ALLOWED says it does."""
    allowed = maximise_allowed(window)
    hints = prop(window, "_MOTIF_WM_HINTS")
    want = FIXED_FRAME_NO_MAXIMISE_MOTIF_HINTS if allowed is False else FIXED_FRAME_MOTIF_HINTS
    if allowed != MAXIMISE_ALLOWED.get(DESKTOP, allowed) or hints != want:
        raise Fail("maximising allowed: %s (on %s, %s expected); Motif hints %s, want %s"
                   % (allowed, DESKTOP, MAXIMISE_ALLOWED.get(DESKTOP), hints, want))
