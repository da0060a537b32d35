"""What the bench's drivers share: the end-to-end tests' library (e2e.py, for windows, the scroll
to the seconds and the moods), the helper programs' build, porukari's faked hour, and the sums.
Imported by bench/desktop and bench/compare-frames."""
import os
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
RUN_UNDER_X = os.path.join(REPO, "tests", "e2e", "run-under-x")
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))
import e2e  # noqa: E402  (the helpers; its checks and reports are the tests', unused here)

# The faces that stand in for ＭＳ Ｐゴシック, in the order fontconfig's rules prefer them.
JAPANESE_FACES = ["IPAPGothic", "VL PGothic", "Noto Sans CJK JP", "IPAGothic"]


def build_tools(tools, who):
    """Builds the helper programs in tools (a CMake project of their own); exits 2 when that
    fails, the compiler's messages shown."""
    os.makedirs(tools, exist_ok=True)
    if subprocess.run(["cmake", "-S", HERE, "-B", tools, "-G", "Ninja"], stdout=subprocess.DEVNULL).returncode \
            or subprocess.run(["ninja", "-C", tools], stdout=subprocess.DEVNULL).returncode:
        sys.exit("%s: building the helper programs in %s failed" % (who, tools))


def japanese_face():
    """The first installed of porukari's stand-ins for its face, or ""."""
    families = set()
    for line in subprocess.run(["fc-list", ":", "family"], stdout=subprocess.PIPE, text=True).stdout.splitlines():
        families.update(f.strip() for f in line.split(","))
    return next((f for f in JAPANESE_FACES if f in families), "")


def zone_at_hour(hour):
    """The environment that makes porukari's clock show hour:00:00 now and run on from there: a
    time zone whose offset from UTC is a whole number of seconds, so that its seconds turn with
    the real ones. A zone rather than a faked clock: a preloaded libfaketime would run on every
    reading of the clock, a cost that neither xclock nor the floors pay."""
    now = int(time.time())
    ahead = (hour * 3600 - now % 86400) % 86400  # local time = UTC + ahead
    if ahead > 43200:
        ahead -= 86400
    behind = -ahead  # POSIX counts the offset as what local time adds to reach UTC
    sign = "-" if behind < 0 else "+"
    h, rest = divmod(abs(behind), 3600)
    m, s = divmod(rest, 60)
    return {"TZ": "BENCH%s%d:%02d:%02d" % (sign, h, m, s)}


def no_accessibility(env):
    """run-under-x forces accessibility on for the end-to-end tests; a desktop without a screen
    reader has it off, and the figures are meant for that desktop (BENCH_ACCESSIBILITY=1 keeps
    it)."""
    if not os.environ.get("BENCH_ACCESSIBILITY"):
        env.pop("QT_ACCESSIBILITY", None)
        env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
    return env


def load():
    """The machine's load averages, as uptime prints them."""
    return " ".join(open("/proc/loadavg").read().split()[:3])


def memory_of(pid):
    """(Rss, Pss, USS) of a process in kB from /proc/PID/smaps_rollup, USS being its private
    pages (what goes away with it), or None once it is gone."""
    fields = {}
    for line in e2e.read_lines("/proc/%d/smaps_rollup" % pid):
        m = re.match(r"(\w+):\s+(\d+) kB", line)
        if m:
            fields[m[1]] = int(m[2])
    if "Rss" not in fields:
        return None
    return fields["Rss"], fields["Pss"], sum(fields.get(k, 0) for k in ("Private_Clean", "Private_Dirty",
                                                                         "Private_Hugetlb"))


def spread(values):
    """(median, lowest, highest), or None when a value is missing."""
    if not values or any(v is None for v in values):
        return None
    return statistics.median(values), min(values), max(values)


def show_spread(s, digits=2):
    if s is None:
        return "nan"
    return "%.*f (%.*f-%.*f)" % (digits, s[0], digits, s[1], digits, s[2])


def paired(a, b):
    """The ratios a[w] / b[w], window by window, or None when a figure is missing."""
    if len(a) != len(b) or any(x is None for x in a + b) or any(y <= 0 for y in b):
        return None
    return [x / y for x, y in zip(a, b)]


def verdict(ok):
    return "PASS" if ok else "FAIL"
