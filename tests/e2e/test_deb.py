#!/usr/bin/python3
"""packaging/make-deb builds, with dpkg-buildpackage, a package and its debug symbols that
lintian --pedantic accepts with no remark, whose control fields are right and whose files are the
installation plus Debian's documents. As root, the package also installs with dpkg, starts from
its desktop entry, and removes without leaving a file behind."""
import fcntl
from e2e import *

ARCH = run("dpkg", "--print-architecture").strip()
VERSION = changelog("Version")

# Other end-to-end tests time the clock's ticks: build the package gently beside them, under nice
# 10 as the tests that time nothing run (and so ahead of make test's build of the fuzzers).
started = time.monotonic()
p = subprocess.run([os.path.join(SRC, "packaging", "make-deb"), os.path.join(TMP, "out")],
                   env=dict(os.environ, JOBS="2"), preexec_fn=lambda: os.nice(max(0, 10 - os.nice(0))),
                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
if not verdict(p.returncode == 0, "make-deb builds the package in %d s" % (time.monotonic() - started), p.stdout):
    finish()
changes, deb = p.stdout.splitlines()[-2:]
check_eq("the package is named after its version and architecture", os.path.basename(deb),
         "porukari_%s_%s.deb" % (VERSION, ARCH))
dbgsym = os.path.join(os.path.dirname(deb), "porukari-dbgsym_%s_%s.deb" % (VERSION, ARCH))
program = os.path.join(TMP, "porukari")
run("sh", "-c", 'dpkg-deb --fsys-tarfile "$1" | tar -xO ./usr/bin/porukari >"$2"', "_", deb, program)
build_id = re.search(r"Build ID: (\S+)", run("readelf", "-n", program))
check_eq("the -dbgsym package holds the debug symbols of the program's build id",
         run("dpkg-deb", "--field", dbgsym, "Build-Ids").strip(), build_id and build_id[1])

# lintian says "running with root privileges is not recommended" when run as root: only its tag
# lines count, overridden ones included.
lintian = run("sh", "-c", 'lintian --pedantic --show-overrides "$1" 2>&1', "_", changes)
check_eq("lintian --pedantic finds nothing to say of the .changes",
         [l for l in lintian.splitlines() if re.match(r"[EWIPXO]: ", l)], [])


def field(name):
    return run("dpkg-deb", "--field", deb, name).strip()


check_eq("Package", field("Package"), "porukari")
check_eq("Version is the changelog's", field("Version"), VERSION)
check_eq("Architecture is the machine's", field("Architecture"), ARCH)
depends = field("Depends")
# Every package named in Depends, alternatives included, without the versions.
depends_names = {alternative.split()[0] for alternative in re.split(r"[,|]", depends) if alternative.strip()}
# The libraries the binary links, found by dpkg-shlibdeps, and what it loads at run time.
for name in ("libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libxcb1", "qt6-qpa-plugins",
             "fonts-ipafont-gothic"):
    verdict(name in depends_names, "Depends names " + name, "Depends: " + depends)

EXPECTED_CONTENTS = sorted([
    "usr/bin/porukari",
    "usr/share/applications/porukari.desktop",
    "usr/share/doc/porukari/changelog.gz",
    "usr/share/doc/porukari/copyright",
    "usr/share/icons/hicolor/256x256/apps/porukari.png",
    "usr/share/icons/hicolor/32x32/apps/porukari.png",
    "usr/share/icons/hicolor/48x48/apps/porukari.png",
    "usr/share/icons/hicolor/scalable/apps/porukari.svg",
    "usr/share/man/man1/porukari.1.gz",
    "usr/share/metainfo/io.github.porukari.metainfo.xml",
] + ["usr/share/porukari/" + p for p in PICTURES])
contents = run("sh", "-c", 'dpkg-deb --fsys-tarfile "$1" | tar -t', "_", deb).splitlines()
check_eq("the package holds exactly the expected files",
         sorted(re.sub(r"^\./", "", f) for f in contents if not f.endswith("/")), EXPECTED_CONTENTS)

if os.getuid() != 0:
    skip("", "dpkg -i and dpkg -r need root")
    finish()


def dpkg_when_free(*args):
    """dpkg refuses at once while another package manager holds its lock (an apt run, or this
    test in another checkout): waits for the lock."""
    for _ in range(600):
        p = subprocess.run(["dpkg"] + list(args), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if p.returncode == 0:
            return p.stdout
        if "lock" not in p.stdout:
            break
        time.sleep(0.5)
    raise Fail(p.stdout)


def status():
    return run("dpkg-query", "-W", "-f=${db:Status-Abbrev}", "porukari")


# One package test at a time on this machine installs.
lock = open("/tmp/porukari-test-deb.lock", "w")
fcntl.flock(lock, fcntl.LOCK_EX)
if re.match(r".i", status()):
    skip("", "porukari is installed on this machine already; leaving it alone")
    finish()


def purge():
    if re.match(r".i", status()):
        holds(dpkg_when_free, "--purge", "porukari")


atexit.register(purge)
check("dpkg -i installs the package", dpkg_when_free, "-i", deb)
check_eq("dpkg says it is installed", status(), "ii ")
check("dpkg -V finds every installed file as packaged", succeeds, "dpkg", "-V", "porukari", silent=True)
files = [f for f in run("dpkg", "-L", "porukari").splitlines() if os.path.isfile(f)]

launch_entry("installed by dpkg, started from its desktop entry", "", "/usr/share/applications/porukari.desktop",
             "/usr/bin")

check("dpkg -r removes the package", dpkg_when_free, "-r", "porukari")
check_eq("dpkg says it is not installed, with nothing kept", status() or "un ", "un ")
check_eq("no file or directory of the package is left",
         [f for f in files + ["/usr/share/porukari", "/usr/share/doc/porukari"] if os.path.lexists(f)], [])

finish()
