#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# The record as installed on a lab machine: the keeper setgid "games", the
# record directory closed to everybody else. Two ordinary users play, and
# try by hand what a pupil with a shell would try.
#   privileges.sh PREFIX KEEPER RECORDSAVER PERMISSIONS_SCRIPT
# PREFIX is the directory the test keeper was built for, without /records.
# Needs root to make the users; exits 77 (skipped) otherwise.
set -euo pipefail

prefix=$1
keeper_built=$2
saver_built=$3
permissions=$4

if [[ $(id -u) -ne 0 ]]; then
    echo "SKIP: making the pupils' accounts needs root"
    exit 77
fi
getent group games >/dev/null || { echo "FAIL: no group games"; exit 1; }
mkdir -p "$(dirname "$prefix")"
if findmnt -no OPTIONS --target "$(dirname "$prefix")" 2>/dev/null | tr ',' '\n' | grep -qx nosuid; then
    echo "SKIP: $(dirname "$prefix") is mounted nosuid: a setgid program cannot be tried there"
    exit 77
fi

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

pupils=(vortalmo-alunno1 vortalmo-alunno2)
for pupil in "${pupils[@]}"; do
    id "$pupil" >/dev/null 2>&1 || useradd --no-create-home --shell /usr/sbin/nologin "$pupil"
done
as() {
    local pupil=$1
    shift
    setpriv --reuid="$pupil" --regid="$(id -g "$pupil")" --init-groups -- "$@"
}

records=$prefix/records
keeper=$prefix/lib/vortalmo-keeper
saver=$prefix/bin/recordsaver
rm -rf "$prefix"
mkdir -p "$prefix/lib" "$prefix/bin"
chmod 0755 "$prefix" "$prefix/lib" "$prefix/bin"
cp "$keeper_built" "$keeper"
cp "$saver_built" "$saver"
chmod 0755 "$saver"
trap 'rm -rf "$prefix"' EXIT

# An older install: a directory open to all, the record owned by a pupil,
# and a symlink planted in place of the lock file.
mkdir -m 0777 "$records"
printf '4\r\n' >"$records/dasmino.txt"
printf 'Zoe\r\n' >"$records/ndasmino.txt"
chown "${pupils[0]}" "$records/dasmino.txt" "$records/ndasmino.txt"
chmod 0644 "$records/dasmino.txt" "$records/ndasmino.txt"
ln -s /etc/passwd "$records/dasmino.lock"
passwd_before=$(stat -c '%U:%G %a' /etc/passwd)

sh -e "$permissions" "$keeper" "$records"

[[ $(stat -c '%U:%G %a' "$keeper") == "root:games 2755" ]] || fail "keeper is $(stat -c '%U:%G %a' "$keeper")"
[[ $(stat -c '%U:%G %a' "$records") == "root:games 2770" ]] || fail "directory is $(stat -c '%U:%G %a' "$records")"
for name in dasmino.txt ndasmino.txt; do
    [[ $(stat -c '%U:%G %a' "$records/$name") == "root:games 660" ]] || fail "$name is $(stat -c '%U:%G %a' "$records/$name")"
done
[[ ! -L $records/dasmino.lock ]] || fail "the planted symlink is still in place of the lock file"
[[ $(stat -c '%U:%G %a' /etc/passwd) == "$passwd_before" ]] || fail "/etc/passwd changed"
[[ $(xxd -p "$records/dasmino.txt") == 340d0a ]] || fail "the upgrade lost the record"

# What a pupil with a shell tries: every one refused.
denied() {
    local what=$1
    shift
    local output
    if output=$(as "${pupils[1]}" "$@" 2>&1); then
        fail "a pupil could $what"
    elif ! grep -q 'Permission denied' <<<"$output"; then
        fail "$what: not refused for lack of permission: $output"
    fi
}
denied "read the record" cat "$records/dasmino.txt"
denied "list the directory" ls "$records"
denied "write the record" sh -c "printf '32767\r\n' >'$records/dasmino.txt'"
denied "delete the record" rm -f "$records/dasmino.txt"
denied "lock the record" flock --shared "$records/dasmino.lock" true
denied "plant a temporary" touch "$records/.ndasmino.txt.nuovo-Ab12Cd+dasmino.txt"

# With the group's rights the keeper works on its own directory only.
answer=$(as "${pupils[1]}" "$keeper" /tmp leggi || true)
[[ $answer == $'ERRORE\n/tmp\nnon è la directory del record' ]] || fail "the keeper worked on /tmp: $answer"

# Two pupils' games take turns through the keeper: the higher score wins,
# a lower one never overwrites it.
play() {
    local pupil=$1 score=$2 name=$3
    as "$pupil" "$saver" "$keeper" "$records" "$score" "$name" 1 2>>"$prefix/errors" || true
}
[[ $(play "${pupils[0]}" 3 Anna) == "3 kept" ]] || fail "3 replaced the record of 4"
[[ $(play "${pupils[0]}" 5 Anna) == "5 stored" ]] || fail "5 did not beat 4"
[[ $(play "${pupils[1]}" 2 Bruno) == "2 kept" ]] || fail "2 replaced the record of 5"
[[ $(play "${pupils[1]}" 7 Bruno) == "7 stored" ]] || fail "7 did not beat 5"
[[ $(play "${pupils[0]}" 6 Anna) == "6 kept" ]] || fail "6 replaced the record of 7"
[[ $(xxd -p "$records/dasmino.txt") == 370d0a ]] || fail "score file holds $(xxd -p "$records/dasmino.txt")"
[[ $(cat "$records/ndasmino.txt") == $'Bruno 7\r' ]] || fail "holder file holds $(xxd -p "$records/ndasmino.txt")"
for name in dasmino.txt ndasmino.txt dasmino.lock; do
    [[ $(stat -c '%G %a' "$records/$name") == "games 660" ]] || fail "$name is $(stat -c '%G %a' "$records/$name")"
done
leftover=$(find "$records" -name '.*nuovo*')
[[ -z $leftover ]] || fail "temporaries left: $leftover"

if ((failures)); then
    cat "$prefix/errors" 2>/dev/null >&2 || true
    exit 1
fi
echo "privileges: OK"
