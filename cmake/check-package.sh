#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# Makes the Debian source package and, with dpkg-buildpackage -us -uc -b,
# the binary one, from a clean copy of the source tree (what git tracks,
# plus new files it does not ignore); checks what the .deb holds, then runs
# lintian -EvIL +pedantic on both, desktop-file-validate, appstreamcli and
# man --warnings on what the package installs.
# Exits non-zero when anything is missing or any of them complains.
#
#   cmake/check-package.sh [OUT_DIR]   keeps the packages in OUT_DIR
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=${1:-$work/out}
mkdir -p "$out"
out=$(cd "$out" && pwd)

# A clean copy, without any build tree: the source package is made of it.
src=$work/src/vortalmo-$version
mkdir -p "$src"
if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$top" && git ls-files -z -co --exclude-standard | xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh \
        | tar --null -T - -cf -) | tar -xf - -C "$src"
else
    tar -C "$top" --exclude='./build*' --exclude='./obj-*' -cf - . | tar -xf - -C "$src"
fi

echo "check-package: dpkg-source -b and dpkg-buildpackage -us -uc -b in $src"
if ! (cd "$work/src" && dpkg-source -b "vortalmo-$version" >"$out/source.log" 2>&1); then
    cat "$out/source.log" >&2
    echo "check-package: dpkg-source failed" >&2
    exit 1
fi
if ! (cd "$src" && DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" \
        dpkg-buildpackage -us -uc -b >"$out/build.log" 2>&1); then
    tail -40 "$out/build.log" >&2
    echo "check-package: dpkg-buildpackage failed (log: $out/build.log)" >&2
    exit 1
fi
cp "$work/src"/vortalmo_"$version"* "$work/src"/vortalmo-dbgsym_"$version"* "$out"/ 2>/dev/null || true
deb=$out/vortalmo_${version}_$(dpkg --print-architecture).deb
dsc=$out/vortalmo_$version.dsc
changes=$out/vortalmo_${version}_$(dpkg --print-architecture).changes

dpkg-deb -c "$deb" >"$work/contents"
dpkg-deb -f "$deb" >"$work/control"
failures=0

fail() {
    echo "check-package: FAIL: $*" >&2
    failures=$((failures + 1))
}

# has MODE OWNER PATH: the package holds PATH with exactly that mode and owner
has() {
    local mode=$1 owner=$2 path=$3
    if ! awk -v m="$mode" -v o="$owner" -v p="./${path#/}" \
            '$1 == m && $2 == o && ($6 == p || $6 == p "/") { found = 1 } END { exit !found }' "$work/contents"; then
        fail "missing $mode $owner $path"
    fi
}

has -rwxr-xr-x root/root usr/games/vortalmo
has -rwxr-xr-x root/root usr/lib/games/vortalmo/vortalmo-referee
has -rw-r--r-- root/root lib/systemd/system/vortalmo-referee.socket
has -rw-r--r-- root/root lib/systemd/system/vortalmo-referee.service
has drwxrwsr-x root/games var/games/vortalmo
has -rw-r--r-- root/root usr/share/applications/vortalmo.desktop
has -rw-r--r-- root/root usr/share/metainfo/it.vortalmo.Vortalmo.metainfo.xml
for size in 16 22 24 32 48 64 128 256; do
    has -rw-r--r-- root/root "usr/share/icons/hicolor/${size}x${size}/apps/vortalmo.png"
done
has -rw-r--r-- root/root usr/share/icons/hicolor/scalable/apps/vortalmo.svg
# The register: its menu entry and icon, the administrator's settings (a
# conffile), and no database (the service makes its directory).
has -rw-r--r-- root/root usr/share/applications/vortalmo-registro.desktop
for size in 16 22 24 32 48 64 128 256; do
    has -rw-r--r-- root/root "usr/share/icons/hicolor/${size}x${size}/apps/vortalmo-registro.png"
done
has -rw-r--r-- root/root usr/share/icons/hicolor/scalable/apps/vortalmo-registro.svg
has -rw-r--r-- root/root etc/vortalmo/registro.conf
has -rw-r--r-- root/root usr/share/man/man6/vortalmo.6.gz
has -rw-r--r-- root/root usr/share/man/it/man6/vortalmo.6.gz
has -rw-r--r-- root/root usr/share/doc/vortalmo/copyright
has -rw-r--r-- root/root usr/share/doc/vortalmo/changelog.gz

# Nothing of the build tree, no file of the record (the directory comes
# empty), and no setgid or setuid program.
if awk '{ print $6 }' "$work/contents" | grep -v -E '^\./((usr|lib/systemd)(/.*)?|lib/|var/|var/games/|var/games/vortalmo/|etc/|etc/vortalmo/|etc/vortalmo/registro\.conf)?$' | grep -q .; then
    fail "unexpected paths: $(awk '{ print $6 }' "$work/contents" | grep -v -E '^\./((usr|lib/systemd)(/.*)?|lib/|var/|var/games/|var/games/vortalmo/|etc/|etc/vortalmo/|etc/vortalmo/registro\.conf)?$' | tr '\n' ' ')"
fi
if awk '$1 ~ /^-/ && $1 ~ /[sS]/' "$work/contents" | grep -q .; then
    fail "setgid or setuid files: $(awk '$1 ~ /^-/ && $1 ~ /[sS]/ { print $6 }' "$work/contents" | tr '\n' ' ')"
fi

field() { sed -n "s/^$1: //p" "$work/control"; }
[ "$(field Package)" = vortalmo ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
depends=$(field Depends)
for dep in adduser qt6-translations-l10n fonts-liberation2 fonts-dejavu-core libqt6widgets6 libqt6charts6 libsqlite3-0 libc6; do
    case ", $depends," in
        *", $dep"[\ ,]*) ;;
        *) fail "Depends lacks $dep: $depends" ;;
    esac
done

# The maintainer scripts: the teachers' group made, the socket enabled and
# started, the service never (the socket starts it), the record cleared on
# purge.
mkdir "$work/control.d"
dpkg-deb -e "$deb" "$work/control.d"
for script in postinst postrm; do
    [ -x "$work/control.d/$script" ] && sh -n "$work/control.d/$script" || fail "no valid $script"
done
grep -q 'addgroup --system --quiet vortalmo-maestri' "$work/control.d/postinst" || fail "postinst makes no group vortalmo-maestri"
grep -q "deb-systemd-helper enable 'vortalmo-referee.socket'" "$work/control.d/postinst" || fail "postinst does not enable the socket"
grep -q "deb-systemd-invoke \$_dh_action 'vortalmo-referee.socket'" "$work/control.d/postinst" || fail "postinst does not start the socket"
! grep -q "deb-systemd-invoke \$_dh_action 'vortalmo-referee.service'" "$work/control.d/postinst" \
    || fail "postinst starts the service, which only its socket starts"
grep -q '"\$1" = "purge"' "$work/control.d/postrm" || fail "postrm does not clear the record on purge"
grep -qx '/etc/vortalmo/registro.conf' "$work/control.d/conffiles" || fail "the register's settings are no conffile"
grep -q 'rm -rf /var/lib/vortalmo' "$work/control.d/postrm" || fail "postrm does not take the register on purge"

mkdir "$work/data"
dpkg-deb -x "$deb" "$work/data"
# The programs search no library directory of their own: everything comes
# from the system's.
for binary in usr/games/vortalmo usr/lib/games/vortalmo/vortalmo-referee; do
    if [ -f "$work/data/$binary" ] && readelf -d "$work/data/$binary" | grep -q -E 'R(UN)?PATH'; then
        fail "$binary has a library search path: $(readelf -d "$work/data/$binary" | grep -E 'R(UN)?PATH')"
    fi
    if [ -f "$work/data/$binary" ] && strings "$work/data/$binary" | grep -q -F "$work"; then
        fail "$binary names the build tree $work"
    fi
done

desktop="$work/data/usr/share/applications/vortalmo.desktop"
if [ -f "$desktop" ]; then
    grep -qx 'Exec=vortalmo' "$desktop" || fail "desktop entry: Exec is not vortalmo"
    grep -qx 'Icon=vortalmo' "$desktop" || fail "desktop entry: Icon is not vortalmo"
    grep -qx 'Type=Application' "$desktop" || fail "desktop entry: Type is not Application"
    grep -qx 'Categories=Education;Math;' "$desktop" || fail "desktop entry: Categories is not Education;Math;"
    if ! desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 || [ -s "$work/desktop.log" ]; then
        fail "desktop-file-validate: $(cat "$work/desktop.log")"
    fi
fi

# Every icon is as large as its folder says, with an alpha channel: the
# corners around the rounded slate are transparent.
for size in 16 22 24 32 48 64 128 256; do
    icon="$work/data/usr/share/icons/hicolor/${size}x${size}/apps/vortalmo.png"
    [ -f "$icon" ] || continue
    file -b "$icon" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" \
        || fail "icon ${size}x${size}: $(file -b "$icon")"
done

# The software-centre data validates, and so does the installed tree it
# lives in: the menu entry it launches is there.
metainfo="$work/data/usr/share/metainfo/it.vortalmo.Vortalmo.metainfo.xml"
if [ -f "$metainfo" ]; then
    if ! appstreamcli validate --pedantic --no-net "$metainfo" >"$work/appstream.log" 2>&1; then
        fail "appstreamcli validate: $(cat "$work/appstream.log")"
    fi
    if ! appstreamcli validate-tree --no-net "$work/data" >"$work/appstream-tree.log" 2>&1; then
        fail "appstreamcli validate-tree: $(cat "$work/appstream-tree.log")"
    fi
    grep -q '<launchable type="desktop-id">vortalmo.desktop</launchable>' "$metainfo" \
        || fail "metainfo does not launch vortalmo.desktop"
fi

# The manual pages format without a single warning, as lintian runs man.
for page in usr/share/man/man6/vortalmo.6.gz usr/share/man/it/man6/vortalmo.6.gz; do
    [ -f "$work/data/$page" ] || continue
    if ! LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$work/data/$page" \
            >/dev/null 2>"$work/man.log" || [ -s "$work/man.log" ]; then
        fail "man -l $page: $(cat "$work/man.log")"
    fi
done

# lintian on the source and the binary packages: no error and no warning;
# the tags left at the other levels are explained in the README.
if ! lintian -EvIL +pedantic --fail-on none "$dsc" "$changes" >"$work/lintian.log" 2>&1; then
    fail "lintian did not run: $(head -5 "$work/lintian.log")"
fi
grep -E '^[A-Z]: ' "$work/lintian.log" | sed 's/^/lintian: /' || true
if grep -E '^[EW]: ' "$work/lintian.log" | grep -q .; then
    fail "lintian: $(grep -E '^[EW]: ' "$work/lintian.log" | tr '\n' ' ')"
fi

if [ "$failures" -ne 0 ]; then
    echo "check-package: $failures failure(s) in $(basename "$deb")" >&2
    exit 1
fi
echo "check-package: OK $(basename "$deb") ($(stat -c %s "$deb") bytes), $(basename "$dsc")"
