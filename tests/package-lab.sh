#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# The package's life on a lab machine, each case on a throwaway layer over
# /etc, /usr and /var (nothing of it reaches the machine):
#   - an installed 1.0 (setgid keeper, record directory 2770 root:games)
#     upgrades with its record kept, in new files; nothing planted there
#     is put in place; remove keeps the record, purge clears it;
#   - an installed 1.1 (the record service's files and history) upgrades
#     with its record and history byte for byte; the register starts empty,
#     its settings file is in place, and a purge takes the register away;
#   - on a record directory root may not change (a read-only bind mount
#     standing in for an NFS export with root squashed) install, upgrade,
#     reconfigure and purge all succeed, say what they left, and leave the
#     lab's record as it is.
# Needs root.
#
#   tests/package-lab.sh DEB [DEB_1.0]   without DEB_1.0 the 1.0 layout is
#                                         made by hand
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
    echo "package-lab: SKIP: needs root"
    exit 77
fi
records=/var/games/vortalmo

if [ "${1:-}" != --inside ]; then
    deb=$(realpath "$1")
    old=${2:+$(realpath "$2")}
    status=0
    for case in upgrade from-1.1 planted shared; do
        layer=$(mktemp -d /tmp/vortalmo-layer.XXXXXX)
        unshare --mount --propagation private "$0" --inside "$case" "$layer" "$deb" "$old" || status=1
        rm -rf "$layer"
    done
    [ "$status" -eq 0 ] && echo "package-lab: OK"
    exit "$status"
fi

case=$2 layer=$3 deb=$4 old=$5
for dir in etc usr var; do
    mkdir -p "$layer/$dir/upper" "$layer/$dir/work"
    mount -t overlay overlay -o "lowerdir=/$dir,upperdir=$layer/$dir/upper,workdir=$layer/$dir/work" "/$dir"
done
# Whatever a machine had of the game before goes: the layer starts clean.
dpkg --purge vortalmo >/dev/null 2>&1 || true
rm -rf "$records"

failures=0
fail() {
    echo "package-lab: $case: FAIL: $*" >&2
    failures=$((failures + 1))
}
# dpkg_ok WHAT ARGS...: dpkg ARGS succeeds; its output is left in $layer/log
dpkg_ok() {
    local what=$1
    shift
    DEBIAN_FRONTEND=noninteractive dpkg "$@" >"$layer/log" 2>&1 || fail "$what failed: $(tail -5 "$layer/log")"
}
bytes() { od -An -c "$1" | tr -s ' '; }
same() {   # same FILE TEXT: FILE holds exactly TEXT
    [ "$(bytes "$1")" = "$(printf '%b' "$2" | od -An -c | tr -s ' ')" ] || fail "$1 holds$(bytes "$1")"
}

# The 1.0 layout: what its postinst left, a record its keeper wrote.
old_layout() {
    if [ -n "$old" ]; then
        dpkg_ok "installing 1.0" -i "$old"
        [ -g /usr/lib/games/vortalmo/vortalmo-keeper ] || fail "1.0's keeper is not setgid"
    else
        mkdir -p "$records"
    fi
    chown root:games "$records"
    chmod 2770 "$records"
    printf '27\r\n' >"$records/dasmino.txt"
    printf 'Giulia\r\n' >"$records/ndasmino.txt"
    : >"$records/dasmino.lock"
    chown root:games "$records"/*
    chmod 0660 "$records"/*
}

case $case in
upgrade)
    old_layout
    ino=$(stat -c %i "$records/dasmino.txt")
    # Never the game's: a link to a secret in place of the history.
    ln -s /etc/shadow "$records/storia.txt"
    dpkg_ok "upgrading to 1.1" -i "$deb"
    same "$records/dasmino.txt" '27\r\n'
    same "$records/ndasmino.txt" 'Giulia\r\n'
    [ "$(stat -c %i "$records/dasmino.txt")" != "$ino" ] || fail "the score file was kept, not made anew"
    for file in dasmino.txt ndasmino.txt; do
        [ "$(stat -c '%U:%G %a' "$records/$file")" = "root:games 660" ] \
            || fail "$file is $(stat -c '%U:%G %a' "$records/$file")"
    done
    [ ! -e "$records/storia.txt" ] && [ ! -L "$records/storia.txt" ] || fail "the planted link is still there"
    [ "$(stat -c '%U:%G %a' "$records")" = "root:games 2770" ] || fail "the directory is $(stat -c '%U:%G %a' "$records")"
    [ ! -e /usr/lib/games/vortalmo/vortalmo-keeper ] || fail "the setgid keeper is still there"
    setgid=$(find /usr/games /usr/lib/games -perm /6000 2>/dev/null || true)
    [ -z "$setgid" ] || fail "setgid or setuid files: $setgid"
    getent group vortalmo-maestri >/dev/null || fail "no group vortalmo-maestri"

    # A fresh install ships the directory as policy says.
    dpkg_ok "remove" -r vortalmo
    [ -f "$records/dasmino.txt" ] || fail "remove took the record away"
    dpkg_ok "purge" --purge vortalmo
    [ ! -e "$records" ] || fail "purge left $(ls -la "$records")"
    dpkg_ok "a fresh install" -i "$deb"
    [ "$(stat -c '%U:%G %a' "$records")" = "root:games 2775" ] || fail "a fresh directory is $(stat -c '%U:%G %a' "$records")"
    dpkg_ok "purge after a fresh install" --purge vortalmo
    [ ! -e "$records" ] || fail "purge left $records"

    # The administrator's link to a directory elsewhere stays a link.
    mkdir -p /var/lib/vortalmo-altrove
    chown root:games /var/lib/vortalmo-altrove
    chmod 2770 /var/lib/vortalmo-altrove
    printf '8\r\n' >/var/lib/vortalmo-altrove/dasmino.txt
    mkdir -p "$(dirname "$records")"
    ln -s /var/lib/vortalmo-altrove "$records"
    dpkg_ok "install over a link to the record directory" -i "$deb"
    [ -L "$records" ] || fail "the link to the record directory was replaced"
    same /var/lib/vortalmo-altrove/dasmino.txt '8\r\n'
    ;;
from-1.1)
    # 1.1 as dpkg knows it: a package of that version owning the record
    # directory, and the files its service wrote there.
    mkdir -p "$layer/old/DEBIAN" "$layer/old/var/games/vortalmo"
    printf 'Package: vortalmo\nVersion: 1.1\nArchitecture: all\nMaintainer: test <test@example.org>\nDescription: 1.1 as installed\n' \
        >"$layer/old/DEBIAN/control"
    dpkg-deb --root-owner-group -b "$layer/old" "$layer/vortalmo_1.1_all.deb" >/dev/null
    dpkg_ok "installing 1.1" -i "$layer/vortalmo_1.1_all.deb"
    chown root:games "$records" && chmod 2770 "$records"
    printf '31\r\n' >"$records/dasmino.txt"
    printf 'Niccol\362\r\n' >"$records/ndasmino.txt"
    printf '2026-12-01 10:00:00\t31\talunno\tNiccol\362\n2026-12-02 11:00:00\t-\tmaestra\t\n' >"$records/storia.txt"
    chown games:games "$records"/*.txt && chmod 0660 "$records"/*.txt
    before=$(cd "$records" && stat -c "%n %a %U:%G %i" ./*.txt && od -c ./*.txt)
    dpkg_ok "upgrading 1.1 to this version" -i "$deb"
    after=$(cd "$records" && stat -c "%n %a %U:%G %i" ./*.txt && od -c ./*.txt)
    [ "$before" = "$after" ] || fail "the record or its history changed: $after"
    [ ! -e /var/lib/vortalmo ] || [ -z "$(ls -A /var/lib/vortalmo)" ] || fail "the register is not empty: $(ls -A /var/lib/vortalmo)"
    grep -q '^giorni=365$' /etc/vortalmo/registro.conf || fail "the register's settings are not in place"
    # What the service would have made since: the register goes with a purge.
    mkdir -p /var/lib/vortalmo && : >/var/lib/vortalmo/registro.sqlite
    dpkg_ok "purge" --purge vortalmo
    [ ! -e /var/lib/vortalmo ] || fail "purge left the register"
    [ ! -e /etc/vortalmo/registro.conf ] || fail "purge left the register's settings"
    ;;
planted)
    # What a pupil could leave in a directory older builds left open: a
    # link to another file in place of the score, a second name (hard link)
    # of another file in place of the holder. Neither is read or kept.
    old_layout
    printf '99\r\n' >/var/lib/vortalmo-segreto-punti
    printf 'segreto\r\n' >/var/lib/vortalmo-segreto-nome
    ln -sf /var/lib/vortalmo-segreto-punti "$records/dasmino.txt"
    rm -f "$records/ndasmino.txt"
    ln /var/lib/vortalmo-segreto-nome "$records/ndasmino.txt"
    # A lock a pupil owns, which they could hold for ever; the history the
    # service wrote stays.
    chown nobody "$records/dasmino.lock"
    printf '2026-12-01 10:00:00\t5\talunno\tAnna\n' >"$records/storia.txt"
    chown games:games "$records/storia.txt"
    dpkg_ok "install over planted files" -i "$deb"
    [ ! -e "$records/dasmino.lock" ] || fail "the pupil's lock file is still there"
    same "$records/storia.txt" '2026-12-01 10:00:00\t5\talunno\tAnna\n'
    for file in dasmino.txt ndasmino.txt; do
        [ ! -e "$records/$file" ] && [ ! -L "$records/$file" ] || fail "the planted $file is still there: $(cat "$records/$file")"
    done
    same /var/lib/vortalmo-segreto-punti '99\r\n'
    same /var/lib/vortalmo-segreto-nome 'segreto\r\n'
    # A score that is no number is no record; its holder's name stays.
    dpkg_ok "purge" --purge vortalmo
    old_layout
    printf '12 trucco\r\n' >"$records/dasmino.txt"
    dpkg_ok "install over a score that is no number" -i "$deb"
    [ ! -e "$records/dasmino.txt" ] || fail "the score '12 trucco' was kept: $(bytes "$records/dasmino.txt")"
    same "$records/ndasmino.txt" 'Giulia\r\n'
    ;;
shared)
    # The lab's record, on a file system root may not write: the record
    # directory as the server has it, but not as this package would set it.
    server=$layer/server
    mkdir -p "$server"
    chmod 0775 "$server"
    printf '41\r\n' >"$server/dasmino.txt"
    printf 'Classe 3B\r\n' >"$server/ndasmino.txt"
    chgrp games "$server"/*
    chmod 0660 "$server"/*
    mkdir -p "$records"
    mount --bind "$server" "$records"
    mount -o remount,bind,ro "$records"
    before=$(cd "$server" && stat -c "%n %a %U:%G %i %y" . * && cat dasmino.txt ndasmino.txt | od -c)

    dpkg_ok "install on the shared directory" -i "$deb"
    grep -q "root may not change it here" "$layer/log" || fail "install did not say what it left: $(cat "$layer/log")"
    grep -q "left as they are" "$layer/log" || fail "install did not say the files were left: $(cat "$layer/log")"
    dpkg_ok "reinstall (an upgrade) on the shared directory" -i "$deb"
    DEBIAN_FRONTEND=noninteractive /var/lib/dpkg/info/vortalmo.postinst configure 1.1 >"$layer/log" 2>&1 \
        || fail "reconfigure failed: $(cat "$layer/log")"
    grep -q "root may not change it here" "$layer/log" || fail "reconfigure did not say what it left"
    dpkg_ok "purge on the shared directory" --purge vortalmo
    grep -q "mounted file system" "$layer/log" || fail "purge did not say it left the shared record: $(cat "$layer/log")"
    after=$(cd "$server" && stat -c "%n %a %U:%G %i %y" . * && cat dasmino.txt ndasmino.txt | od -c)
    [ "$before" = "$after" ] || fail "the lab's record changed: $after"
    umount "$records"
    ;;
esac

[ "$failures" -eq 0 ] || exit 1
echo "package-lab: $case: OK"
