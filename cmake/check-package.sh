#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# Makes the Debian package from a configured build tree and checks what is in
# it: the program, its menu entry, its icons and the shared record directory
# open to every user. Exits non-zero on the first thing missing.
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

has -rwxr-xr-x usr/bin/vortalmo
has -rw-r--r-- usr/share/applications/vortalmo.desktop
has -rw-r--r-- usr/share/icons/hicolor/32x32/apps/vortalmo.png
has -rw-r--r-- usr/share/icons/hicolor/128x128/apps/vortalmo.png
has drwxrwxrwx "$record_dir"

# The package holds nothing of the build tree and nothing outside /usr and
# the record directory.
if awk '{ print $6 }' "$out/contents" | grep -v -E "^\./(usr(/.*)?|var/|var/games/|${record_dir#/}/?)$" | grep -q .; then
    fail "unexpected paths: $(awk '{ print $6 }' "$out/contents" | grep -v -E "^\./(usr(/.*)?|var/|var/games/|${record_dir#/}/?)$" | tr '\n' ' ')"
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

# A postinst that opens the record directory; no postrm that could take the
# record away.
mkdir "$out/control.d"
dpkg-deb -e "$deb" "$out/control.d"
if [ ! -x "$out/control.d/postinst" ] || ! grep -q "chmod 0777 \"$record_dir\"" "$out/control.d/postinst"; then
    fail "postinst does not open $record_dir"
fi
[ ! -e "$out/control.d/postrm" ] || fail "the package has a postrm"

# The menu entry names a program and an icon the package holds.
mkdir "$out/data"
dpkg-deb -x "$deb" "$out/data"
desktop="$out/data/usr/share/applications/vortalmo.desktop"
if [ -f "$desktop" ]; then
    grep -qx 'Exec=vortalmo' "$desktop" || fail "desktop entry: Exec is not vortalmo"
    grep -qx 'Icon=vortalmo' "$desktop" || fail "desktop entry: Icon is not vortalmo"
    grep -qx 'Type=Application' "$desktop" || fail "desktop entry: Type is not Application"
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$desktop" || fail "desktop entry does not validate"
    fi
fi
if [ -f "$out/data/usr/bin/vortalmo" ] && strings "$out/data/usr/bin/vortalmo" | grep -q -F "$build"; then
    fail "the program names the build tree $build"
fi

if [ "$failures" -ne 0 ]; then
    echo "check-package: $failures failure(s) in $(basename "$deb")" >&2
    exit 1
fi
echo "check-package: OK $(basename "$deb") ($(stat -c %s "$deb") bytes)"
