#!/bin/bash
# packaging/make-deb builds, with dpkg-buildpackage, a package and its debug symbols that
# lintian --pedantic accepts with no remark, whose control fields are right and whose files are
# the installation plus Debian's documents. As
# root, the package also installs with dpkg, starts from its desktop entry, and removes without
# leaving a file behind.
. "$(dirname "$0")/install-lib.sh"

installed_by_us=""
cleanup_deb() {
    if [ -n "$installed_by_us" ]; then dpkg_when_free --purge porukari >/dev/null 2>&1; fi
    cleanup_install_lib
}
trap cleanup_deb EXIT

# The other end-to-end tests time the clock's ticks: build the package gently beside them.
started=$(date +%s)
if ! out=$(JOBS=2 nice -n 19 "$SRC/packaging/make-deb" "$TMP/out" 2>&1); then
    not_ok "make-deb builds the package" "$out"
    finish
fi
deb=$(printf '%s\n' "$out" | tail -n1)
changes=$(printf '%s\n' "$out" | tail -n2 | head -n1)
ok "make-deb builds the package in $(($(date +%s) - started)) s"
check_eq "the package is named after its version and architecture" "$(basename "$deb")" \
    "porukari_$(changelog_version)_$(dpkg --print-architecture).deb"
dbgsym=$(dirname "$deb")/porukari-dbgsym_$(changelog_version)_$(dpkg --print-architecture).deb
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/porukari >"$TMP/porukari"
build_id=$(readelf -n "$TMP/porukari" | sed -n 's/.*Build ID: //p')
check_eq "the -dbgsym package holds the debug symbols of the program's build id" \
    "$(dpkg-deb --field "$dbgsym" Build-Ids 2>&1)" "$build_id"

# lintian says "running with root privileges is not recommended" when run as root: only its
# tag lines count, overridden ones included.
out=$(lintian --pedantic --show-overrides "$changes" 2>&1)
check_eq "lintian --pedantic finds nothing to say of the .changes" "$(printf '%s\n' "$out" | grep -E '^[EWIPXO]: ')" ""

field() { dpkg-deb --field "$deb" "$1"; }
check_eq "Package" "$(field Package)" porukari
check_eq "Version is the changelog's" "$(field Version)" "$(changelog_version)"
check_eq "Architecture is the machine's" "$(field Architecture)" "$(dpkg --print-architecture)"
depends=$(field Depends)
# Every package named in Depends, alternatives included, without the versions.
depends_names=$(printf '%s\n' "$depends" | tr ',|' '\n\n' | awk '{ print $1 }')
# The libraries the binary links, found by dpkg-shlibdeps, and what it loads at run time.
for p in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libxcb1 qt6-qpa-plugins fonts-ipafont-gothic; do
    if grep -q -x -F "$p" <<<"$depends_names"; then
        ok "Depends names $p"
    else
        not_ok "Depends names $p" "Depends: $depends"
    fi
done

expected_contents() {
    cat <<EOF
usr/bin/porukari
usr/share/applications/porukari.desktop
usr/share/doc/porukari/changelog.gz
usr/share/doc/porukari/copyright
usr/share/icons/hicolor/256x256/apps/porukari.png
usr/share/icons/hicolor/32x32/apps/porukari.png
usr/share/icons/hicolor/48x48/apps/porukari.png
usr/share/icons/hicolor/scalable/apps/porukari.svg
usr/share/man/man1/porukari.1.gz
usr/share/metainfo/io.github.porukari.metainfo.xml
EOF
    for p in $PICTURES; do echo "usr/share/porukari/$p"; done
}
check_eq "the package holds exactly the expected files" \
    "$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort)" \
    "$(expected_contents | LC_ALL=C sort)"

if [ "$(id -u)" -ne 0 ]; then
    echo "ok - # SKIP dpkg -i and dpkg -r need root"
    finish
fi

# dpkg refuses at once while another package manager holds its lock (an apt run, or this test in
# another checkout): wait for the lock, and install one package test at a time on this machine.
dpkg_when_free() {
    local out i=0
    while :; do
        if out=$(dpkg "$@" 2>&1); then printf '%s\n' "$out"; return 0; fi
        printf '%s\n' "$out" | grep -q 'lock' && [ $i -lt 600 ] || { printf '%s\n' "$out" >&2; return 1; }
        i=$((i + 1))
        sleep 0.5
    done
}
exec 9>/tmp/porukari-test-deb.lock
flock 9
if dpkg-query -W -f='${db:Status-Abbrev}' porukari 2>/dev/null | grep -q '^.i'; then
    echo "ok - # SKIP porukari is installed on this machine already; leaving it alone"
    finish
fi

installed_by_us=1
check "dpkg -i installs the package" dpkg_when_free -i "$deb"
check_eq "dpkg says it is installed" "$(dpkg-query -W -f='${db:Status-Abbrev}' porukari 2>&1)" "ii "
check_silent "dpkg -V finds every installed file as packaged" dpkg -V porukari
files=$(dpkg -L porukari | while read -r f; do [ -f "$f" ] && echo "$f"; done)

launch_entry "installed by dpkg, started from its desktop entry" "" \
    /usr/share/applications/porukari.desktop /usr/bin

check "dpkg -r removes the package" dpkg_when_free -r porukari
installed_by_us=""
status=$(dpkg-query -W -f='${db:Status-Abbrev}' porukari 2>/dev/null)
check_eq "dpkg says it is not installed, with nothing kept" "${status:-un }" "un "
left=$(for f in $files /usr/share/porukari /usr/share/doc/porukari; do [ -e "$f" ] && echo "$f"; done)
check_eq "no file or directory of the package is left" "$left" ""

finish
