#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# The installed package played as a lab's pupils and teachers would: systemd
# (booted in a namespace of its own, tests/systemd-ns.sh) listens on the record
# service's socket; a pupil's game stores its record, the pupil may not reset
# it, a teacher of vortalmo-maestri may. Everything runs on a throwaway layer
# over /etc, /usr and /var: the accounts made, the record stored and the
# package installed vanish with it, and the machine's own record is never
# touched. Needs root (namespaces, accounts).
#
#   tests/installed-service.sh                 the package already installed
#                                              (the autopkgtest)
#   tests/installed-service.sh --install DEB   installs DEB on the layer first
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ "$(id -u)" -ne 0 ]; then
    echo "installed-service: SKIP: needs root for namespaces and accounts"
    exit 77
fi
deb=
if [ "${1:-}" = --install ]; then
    deb=$(realpath "$2")
fi

source "$here/systemd-ns.sh"
scratch=$(mktemp -d /tmp/vortalmo-installed.XXXXXX)
trap 'ns_stop; rm -rf "$scratch"' EXIT

pupil=vortalmo-alunno
teacher=vortalmo-maestra
# Inside, before systemd boots: the package (when given), the accounts.
setup="
    if [ -n '$deb' ]; then
        echo 'installed-service: dpkg -i $(basename "${deb:-none}")'
        DEBIAN_FRONTEND=noninteractive dpkg -i '$deb' >'$scratch/dpkg.log' 2>&1 || { cat '$scratch/dpkg.log' >&2; exit 1; }
    fi
    useradd --no-create-home --shell /bin/sh $pupil
    useradd --no-create-home --shell /bin/sh $teacher
    adduser --quiet $teacher vortalmo-maestri
"
ns_boot "$scratch/ns" "$setup" vortalmo-referee.socket || exit 1
sed -n 's/^installed-service: /&/p' "$scratch/ns/boot.log"

failures=0
fail() {
    echo "installed-service: FAIL: $*" >&2
    failures=$((failures + 1))
}
socket=/run/vortalmo/referee.socket
# play ACCOUNT SCENARIO ARGS...: refereeclient.py run by ACCOUNT, read from
# its standard input: inside, /tmp (where a test's sources may lie) is empty.
play() {
    local account=$1
    shift
    ns_as "$account" /usr/bin/python3 - "$socket" "$@" <"$here/refereeclient.py"
}
# record ACCOUNT: the record read back, "<score>|<holder>"
record() {
    local reply
    reply=$(play "$1" read 2>&1) || true
    echo "${reply#* }"
}

# The package enabled the socket and systemd listens on it for everybody;
# the service itself starts only for a connection.
[ "$(ns_run systemctl is-enabled vortalmo-referee.socket 2>&1)" = enabled ] \
    || fail "the socket is not enabled: $(ns_run systemctl is-enabled vortalmo-referee.socket 2>&1)"
[ "$(ns_run systemctl is-active vortalmo-referee.socket 2>&1)" = active ] \
    || fail "the socket is not listening: $(ns_run systemctl status --no-pager vortalmo-referee.socket 2>&1 | head -20)"
mode=$(ns_run stat -c '%A %U' "$socket" 2>&1) || true
[ "$mode" = "srw-rw-rw- root" ] || fail "the socket is '$mode'"

# A pupil plays three right answers and stores them.
reply=$(play "$pupil" play 3 "Alunno di prova" 2>&1) || true
[ "$reply" = SALVATO ] || fail "a pupil's game of 3 was not stored: $reply"
record=$(record "$pupil")
[ "$record" = "3|Alunno di prova" ] || fail "the record read back is '$record'"
history=$(play "$pupil" history 2>&1) || true
# The store names its game in the register: "partita <number>@<machine>".
printf '%s\n' "$history" | grep -qP "$(printf '\t3\t%s\tAlunno di prova\tpartita \\d+@\\S+$' "$pupil")" \
    || fail "the history lacks the pupil's record: $history"
files=$(ns_run stat -c '%n %U:%G %a' /var/games/vortalmo/dasmino.txt 2>&1) || true
case $files in
    *" games:games 660" | *" root:games 660") ;;
    *) fail "the score file is '$files'" ;;
esac

# A pupil may not reset it, by the protocol or by the game's command line.
reply=$(play "$pupil" reset 2>&1) || true
case $reply in
    "ERRORE|-|"?*) ;;
    *) fail "a pupil's reset got '$reply'" ;;
esac
status=0
ns_as "$pupil" /usr/games/vortalmo --azzera-record >"$scratch/out" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "vortalmo --azzera-record by a pupil ended with $status: $(cat "$scratch/out")"
record=$(record "$pupil")
[ "$record" = "3|Alunno di prova" ] || fail "after a pupil's reset the record is '$record'"
status=0
ns_as "$pupil" /usr/games/vortalmo --record >"$scratch/out" 2>&1 || status=$?
{ [ "$status" -eq 0 ] && grep -q "Alunno di prova" "$scratch/out"; } \
    || fail "vortalmo --record by a pupil ($status): $(cat "$scratch/out")"

# A teacher may.
reply=$(play "$teacher" reset 2>&1) || true
[ "$reply" = AZZERATO ] || fail "the teacher's reset got '$reply'"
record=$(record "$teacher")
case $record in
    "3|"*) fail "after the teacher's reset the record is still '$record'" ;;
esac
reply=$(play "$pupil" play 1 "Seconda prova" 2>&1) || true
[ "$reply" = SALVATO ] || fail "a game of 1 after the reset was not stored: $reply"
status=0
ns_as "$teacher" /usr/games/vortalmo --azzera-record >"$scratch/out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "vortalmo --azzera-record by a teacher ended with $status: $(cat "$scratch/out")"

if [ "$failures" -ne 0 ]; then
    echo "installed-service: $failures failure(s)" >&2
    exit 1
fi
echo "installed-service: OK"
