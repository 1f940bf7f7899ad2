#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# Makes the Debian package from a configured build tree and checks what is in
# it: the program, the record keeper, its menu entry, its software-centre
# data, its icons, its manual pages and documentation, and a postinst that
# closes the record directory to all but the group games; then runs lintian,
# desktop-file-validate, appstreamcli validate and man on what it holds.
# Exits non-zero when anything is missing or any of them complains.
#
#   cmake/check-package.sh BUILD_DIR
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1/CPackConfig.cmake" ]; then
    echo "usage: $0 BUILD_DIR   (a build tree configured with cmake/packaging.cmake)" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
record_dir=$(sed -n 's/^VORTALMO_RECORD_DIR:PATH=//p' "$build/CMakeCache.txt")
record_dir=${record_dir:-/var/games/vortalmo}

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

echo "check-package: cpack -G DEB in $build"
if ! (cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1); then
    cat "$out/cpack.log" >&2
    echo "check-package: cpack failed" >&2
    exit 1
fi
deb=$(ls "$out"/vortalmo_*.deb 2>/dev/null | head -1)
if [ -z "$deb" ]; then
    echo "check-package: no vortalmo_*.deb made" >&2
    exit 1
fi

dpkg-deb -c "$deb" >"$out/contents"
dpkg-deb -f "$deb" >"$out/control"
failures=0

fail() {
    echo "check-package: FAIL: $*" >&2
    failures=$((failures + 1))
}

# has MODE PATH: the package holds PATH with exactly that mode string
has() {
    local mode=$1 path=$2
    if ! awk -v m="$mode" -v p="./${path#/}" '$1 == m && ($6 == p || $6 == p "/") { found = 1 } END { exit !found }' "$out/contents"; then
        fail "missing $mode $path"
    fi
}

has -rwxr-xr-x usr/games/vortalmo
has -rw-r--r-- usr/share/applications/vortalmo.desktop
has -rw-r--r-- usr/share/metainfo/it.vortalmo.Vortalmo.metainfo.xml
for size in 16 22 24 32 48 64 128 256; do
    has -rw-r--r-- "usr/share/icons/hicolor/${size}x${size}/apps/vortalmo.png"
done
has -rw-r--r-- usr/share/icons/hicolor/scalable/apps/vortalmo.svg
has -rw-r--r-- usr/share/man/man6/vortalmo.6.gz
has -rw-r--r-- usr/share/man/it/man6/vortalmo.6.gz
has -rw-r--r-- usr/share/doc/vortalmo/copyright
has -rw-r--r-- usr/share/doc/vortalmo/changelog.gz
has -rwxr-xr-x usr/lib/games/vortalmo/vortalmo-keeper

# The package holds nothing of the build tree and nothing outside /usr: the
# record directory is made by the postinst, with its group.
if awk '{ print $6 }' "$out/contents" | grep -v -E "^\./(usr(/.*)?)?$" | grep -q .; then
    fail "unexpected paths: $(awk '{ print $6 }' "$out/contents" | grep -v -E "^\./(usr(/.*)?)?$" | tr '\n' ' ')"
fi

field() { sed -n "s/^$1: //p" "$out/control"; }
[ "$(field Package)" = vortalmo ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
depends=$(field Depends)
for dep in fonts-liberation2 fonts-dejavu-core libqt6widgets6 libc6; do
    case ", $depends," in
        *", $dep"[\ ,]*) ;;
        *) fail "Depends lacks $dep: $depends" ;;
    esac
done

# A postinst that gives the keeper its group and closes the record
# directory to all but that group; no postrm that could take the record away.
mkdir "$out/control.d"
dpkg-deb -e "$deb" "$out/control.d"
postinst=$out/control.d/postinst
if [ ! -x "$postinst" ] || ! sh -n "$postinst" \
    || ! grep -q "^records=$record_dir\$" "$postinst" \
    || ! grep -q "^keeper=/usr/lib/games/vortalmo/vortalmo-keeper\$" "$postinst" \
    || ! grep -q 'chmod 2755 "$keeper"' "$postinst" || ! grep -q 'chmod 2770 "$records"' "$postinst"; then
    fail "postinst does not protect $record_dir"
fi
[ ! -e "$out/control.d/postrm" ] || fail "the package has a postrm"

# The menu entry names a program and an icon the package holds.
mkdir "$out/data"
dpkg-deb -x "$deb" "$out/data"
# The program and the setgid keeper search no library directory of their
# own: everything comes from the system's.
for binary in usr/games/vortalmo usr/lib/games/vortalmo/vortalmo-keeper; do
    if [ -f "$out/data/$binary" ] && readelf -d "$out/data/$binary" | grep -q -E 'R(UN)?PATH'; then
        fail "$binary has a library search path: $(readelf -d "$out/data/$binary" | grep -E 'R(UN)?PATH')"
    fi
done
desktop="$out/data/usr/share/applications/vortalmo.desktop"
if [ -f "$desktop" ]; then
    grep -qx 'Exec=vortalmo' "$desktop" || fail "desktop entry: Exec is not vortalmo"
    grep -qx 'Icon=vortalmo' "$desktop" || fail "desktop entry: Icon is not vortalmo"
    grep -qx 'Type=Application' "$desktop" || fail "desktop entry: Type is not Application"
    grep -qx 'Categories=Education;Math;' "$desktop" || fail "desktop entry: Categories is not Education;Math;"
    if ! desktop-file-validate "$desktop" >"$out/desktop.log" 2>&1 || [ -s "$out/desktop.log" ]; then
        fail "desktop-file-validate: $(cat "$out/desktop.log")"
    fi
fi
if [ -f "$out/data/usr/games/vortalmo" ] && strings "$out/data/usr/games/vortalmo" | grep -q -F "$build"; then
    fail "the program names the build tree $build"
fi

# Every icon is as large as its folder says, with an alpha channel: the
# corners around the rounded slate are transparent.
for size in 16 22 24 32 48 64 128 256; do
    icon="$out/data/usr/share/icons/hicolor/${size}x${size}/apps/vortalmo.png"
    [ -f "$icon" ] || continue
    file -b "$icon" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" \
        || fail "icon ${size}x${size}: $(file -b "$icon")"
done

# The software-centre data validates, and so does the installed tree it
# lives in: the menu entry it launches is there.
metainfo="$out/data/usr/share/metainfo/it.vortalmo.Vortalmo.metainfo.xml"
if [ -f "$metainfo" ]; then
    if ! appstreamcli validate --no-net "$metainfo" >"$out/appstream.log" 2>&1; then
        fail "appstreamcli validate: $(cat "$out/appstream.log")"
    fi
    if ! appstreamcli validate-tree --no-net "$out/data" >"$out/appstream-tree.log" 2>&1; then
        fail "appstreamcli validate-tree: $(cat "$out/appstream-tree.log")"
    fi
    grep -q '<launchable type="desktop-id">vortalmo.desktop</launchable>' "$metainfo" \
        || fail "metainfo does not launch vortalmo.desktop"
fi

# The manual pages format without a single warning, as lintian runs man.
for page in usr/share/man/man6/vortalmo.6.gz usr/share/man/it/man6/vortalmo.6.gz; do
    [ -f "$out/data/$page" ] || continue
    if ! LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$out/data/$page" \
            >/dev/null 2>"$out/man.log" || [ -s "$out/man.log" ]; then
        fail "man -l $page: $(cat "$out/man.log")"
    fi
done

# lintian: no error and no warning; the info-level tags left are listed in
# the README.
if ! lintian --display-info --pedantic --fail-on none "$deb" >"$out/lintian.log" 2>&1; then
    fail "lintian did not run: $(head -5 "$out/lintian.log")"
fi
sed -e '/^running with root privileges/d' -e 's/^/lintian: /' "$out/lintian.log"
if grep -E '^[EW]: ' "$out/lintian.log" | grep -q .; then
    fail "lintian: $(grep -E '^[EW]: ' "$out/lintian.log" | tr '\n' ' ')"
fi

if [ "$failures" -ne 0 ]; then
    echo "check-package: $failures failure(s) in $(basename "$deb")" >&2
    exit 1
fi
echo "check-package: OK $(basename "$deb") ($(stat -c %s "$deb") bytes)"
