#!/usr/bin/python3
"""`cmake --install` of the build into a scratch DESTDIR: the installed files and nothing else, a
desktop entry and AppStream metadata that their validators accept, and that follow the prefix
given at install time rather than the one configured; icons of the right sizes; and the installed
program started from its desktop entry runs in its data directory and closes cleanly."""
import gzip
from e2e import *

# The files an installation holds, under its prefix.
EXPECTED_FILES = sorted([
    "bin/porukari",
    "share/applications/porukari.desktop",
    "share/icons/hicolor/256x256/apps/porukari.png",
    "share/icons/hicolor/32x32/apps/porukari.png",
    "share/icons/hicolor/48x48/apps/porukari.png",
    "share/icons/hicolor/scalable/apps/porukari.svg",
    "share/man/man1/porukari.1.gz",
    "share/metainfo/io.github.porukari.metainfo.xml",
] + ["share/porukari/" + p for p in PICTURES])


def files_under(top):
    return sorted(os.path.relpath(os.path.join(d, f), top) for d, _, fs in os.walk(top) for f in fs)


def install_checks(prefix):
    """Installs with that prefix and checks what only depends on it; the DESTDIR, or None."""
    root = os.path.join(TMP, "root-" + prefix.replace("/", "_"))
    p = subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", prefix], env=dict(os.environ, DESTDIR=root),
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if not verdict(p.returncode == 0, "prefix %s: cmake --install succeeds" % prefix, p.stdout):
        return None
    check_eq("prefix %s: exactly the expected files are installed" % prefix, files_under(root + prefix), EXPECTED_FILES)
    entry = root + prefix + "/share/applications/porukari.desktop"
    check_eq("prefix %s: the desktop entry starts the program in the data directory" % prefix,
             desktop_value(entry, "Path"), prefix + "/share/porukari")
    with gzip.open(root + prefix + "/share/man/man1/porukari.1.gz", "rt", encoding="utf-8") as f:
        verdict(prefix + "/share/porukari/1.bmp" in f.read(), "prefix %s: the manual page names the data directory" % prefix)
    return root


# A prefix other than the configured one (the build is configured for /usr/local by default, or
# whatever CMAKE_INSTALL_PREFIX says) shows whether the files follow the install-time prefix.
install_checks("/opt/porukari")
root = install_checks("/usr") or finish()
entry = root + "/usr/share/applications/porukari.desktop"
metainfo = root + "/usr/share/metainfo/io.github.porukari.metainfo.xml"

check("desktop-file-validate accepts the desktop entry", succeeds, "desktop-file-validate", entry, silent=True)
# validate-tree reads the metadata with the installed tree: its file name against its id, and its
# launchable against the installed desktop entries.
out = run("sh", "-c", 'appstreamcli validate-tree --no-net --pedantic "$1" 2>&1', "_", root)
verdict("Validation was successful." in out, "appstreamcli validate-tree accepts the installed metadata with no remark",
        out)
release = re.search(r'<release version="([^"]*)" date="([^"]*)"', open(metainfo, encoding="utf-8").read())
changelog_date = time.strftime("%Y-%m-%d", time.gmtime(int(changelog("Timestamp"))))
check_eq("the metadata's release has the changelog's version and date", release and release.groups(),
         (upstream_version(), changelog_date))

for size in (32, 48, 256):
    icon = root + "/usr/share/icons/hicolor/%dx%d/apps/porukari.png" % (size, size)
    check_eq("the %d-pixel launcher icon is %d x %d" % (size, size, size),
             run("identify", "-format", "%wx%h", icon), "%dx%d" % (size, size))
check("the scalable icon is the drawing the others are made from", succeeds, "cmp",
      os.path.join(SRC, "resources", "icon.svg"), root + "/usr/share/icons/hicolor/scalable/apps/porukari.svg")
check_eq("the desktop entry's Icon= is the installed icon's name", desktop_value(entry, "Icon"), "porukari")
check("the 32-pixel launcher icon has the window icon's pixels", same_pixels,
      os.path.join(SRC, "resources", "porukari.ico"), root + "/usr/share/icons/hicolor/32x32/apps/porukari.png")
for p in PICTURES:
    check("installed %s is pictures/%s" % (p, p), succeeds, "cmp", os.path.join(SRC, "pictures", p),
          root + "/usr/share/porukari/" + p)

launch_entry("started from the installed desktop entry", root, entry, "/usr/bin")

finish()
