#!/bin/bash
# `cmake --install` of the build into a scratch DESTDIR: the installed files and nothing else,
# a desktop entry and AppStream metadata that their validators accept, and that follow the
# prefix given at install time rather than the one configured; icons of the right sizes; and the
# installed program started from its desktop entry runs in its data directory and closes cleanly.
. "$(dirname "$0")/install-lib.sh"

# The files an installation holds, under its prefix.
expected_files() {
    cat <<EOF
bin/porukari
share/applications/porukari.desktop
share/icons/hicolor/256x256/apps/porukari.png
share/icons/hicolor/32x32/apps/porukari.png
share/icons/hicolor/48x48/apps/porukari.png
share/icons/hicolor/scalable/apps/porukari.svg
share/man/man1/porukari.1.gz
share/metainfo/io.github.porukari.metainfo.xml
EOF
    for p in $PICTURES; do echo "share/porukari/$p"; done
}

# install_checks PREFIX: installs with that prefix and checks what only depends on it.
install_checks() {
    local prefix=$1 root=$TMP/root-${1//\//_}
    local out
    if ! out=$(DESTDIR=$root cmake --install "$BUILD_DIR" --prefix "$prefix" 2>&1); then
        not_ok "prefix $prefix: cmake --install succeeds" "$out"
        return 1
    fi
    ok "prefix $prefix: cmake --install succeeds"
    check_eq "prefix $prefix: exactly the expected files are installed" \
        "$(cd "$root$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)" \
        "$(expected_files | LC_ALL=C sort)"
    local entry=$root$prefix/share/applications/porukari.desktop
    check_eq "prefix $prefix: the desktop entry starts the program in the data directory" \
        "$(desktop_value "$entry" Path)" "$prefix/share/porukari"
    check "prefix $prefix: the manual page names the data directory" \
        grep -q -F "$prefix/share/porukari/1.bmp" <(zcat "$root$prefix/share/man/man1/porukari.1.gz")
    INSTALL_ROOT=$root
}

# A prefix other than the configured one (the build is configured for /usr/local by default, or
# whatever CMAKE_INSTALL_PREFIX says) shows whether the files follow the install-time prefix.
install_checks /opt/porukari
install_checks /usr || finish
root=$INSTALL_ROOT
entry=$root/usr/share/applications/porukari.desktop
metainfo=$root/usr/share/metainfo/io.github.porukari.metainfo.xml

check_silent "desktop-file-validate accepts the desktop entry" desktop-file-validate "$entry"
# validate-tree reads the metadata with the installed tree: its file name against its id, and its
# launchable against the installed desktop entries.
out=$(appstreamcli validate-tree --no-net --pedantic "$root" 2>&1)
case $out in
    *"Validation was successful."*) ok "appstreamcli validate-tree accepts the installed metadata with no remark" ;;
    *) not_ok "appstreamcli validate-tree accepts the installed metadata with no remark" "$out" ;;
esac
check_eq "the metadata's release has the changelog's version and date" \
    "$(sed -n 's|.*<release version="\([^"]*\)" date="\([^"]*\)".*|\1 \2|p' "$metainfo")" \
    "$(changelog_version upstream) $(date -u -d "$(dpkg-parsechangelog -l "$SRC/debian/changelog" -S Date)" +%F)"

for size in 32 48 256; do
    check_eq "the ${size}-pixel launcher icon is ${size} x $size" \
        "$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/${size}x$size/apps/porukari.png" 2>&1)" \
        "${size}x$size"
done
check "the scalable icon is the drawing the others are made from" \
    cmp "$SRC/resources/icon.svg" "$root/usr/share/icons/hicolor/scalable/apps/porukari.svg"
check_eq "the desktop entry's Icon= is the installed icon's name" "$(desktop_value "$entry" Icon)" porukari
check "the 32-pixel launcher icon has the window icon's pixels" \
    same_pixels "$SRC/resources/porukari.ico" "$root/usr/share/icons/hicolor/32x32/apps/porukari.png"
for p in $PICTURES; do
    check "installed $p is pictures/$p" cmp "$SRC/pictures/$p" "$root/usr/share/porukari/$p"
done

launch_entry "started from the installed desktop entry" "$root" "$entry" /usr/bin

finish
