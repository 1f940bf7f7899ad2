#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# The installed package played as a lab's pupils and teachers would: systemd
# (booted in a namespace of its own, tests/systemd-ns) listens on the record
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

if [ "${1:-}" != --inside ]; then
    deb=
    if [ "${1:-}" = --install ]; then
        deb=$(realpath "$2")
    fi
    layer=$(mktemp -d /tmp/vortalmo-layer.XXXXXX)
    status=0
    unshare --mount --propagation private "$0" --inside "$layer" "$deb" || status=$?
    rm -rf "$layer"
    exit "$status"
fi

layer=$2
deb=$3
for dir in etc usr var; do
    mkdir -p "$layer/$dir/upper" "$layer/$dir/work"
    mount -t overlay overlay -o "lowerdir=/$dir,upperdir=$layer/$dir/upper,workdir=$layer/$dir/work" "/$dir"
done
if [ -n "$deb" ]; then
    echo "installed-service: dpkg -i $(basename "$deb")"
    DEBIAN_FRONTEND=noninteractive dpkg -i "$deb" >"$layer/dpkg.log" 2>&1 || { cat "$layer/dpkg.log" >&2; exit 1; }
fi

failures=0
fail() {
    echo "installed-service: FAIL: $*" >&2
    failures=$((failures + 1))
}
pupil=vortalmo-alunno
teacher=vortalmo-maestra
useradd --no-create-home --shell /bin/sh "$pupil"
useradd --no-create-home --shell /bin/sh "$teacher"
adduser --quiet "$teacher" vortalmo-maestri

pid=$("$here/systemd-ns" start vortalmo-referee.socket)
trap '"$here/systemd-ns" stop "$pid"' EXIT
inside() { "$here/systemd-ns" run "$pid" "$@"; }
# as ACCOUNT CMD...: CMD run inside by ACCOUNT, without any privilege
as() {
    local account=$1
    shift
    inside runuser -u "$account" -- env -i PATH=/usr/bin:/bin:/usr/games LC_ALL=C.UTF-8 "$@"
}
socket=/run/vortalmo/referee.socket
# play ACCOUNT ARGS...: referee-player.py run by ACCOUNT, read from its
# standard input: inside, /tmp (where a test's sources may lie) is empty.
play() {
    local account=$1
    shift
    as "$account" python3 - "$socket" "$@" <"$here/referee-player.py"
}

# The package enabled the socket and systemd listens on it for everybody;
# the service itself starts only for a connection.
[ "$(inside systemctl is-enabled vortalmo-referee.socket 2>&1)" = enabled ] \
    || fail "the socket is not enabled: $(inside systemctl is-enabled vortalmo-referee.socket 2>&1)"
[ "$(inside systemctl is-active vortalmo-referee.socket 2>&1)" = active ] \
    || fail "the socket is not listening: $(inside systemctl status --no-pager vortalmo-referee.socket 2>&1 | head -20)"
mode=$(inside stat -c '%A %U' "$socket" 2>&1) || true
[ "$mode" = "srw-rw-rw- root" ] || fail "the socket is '$mode'"

# A pupil plays three right answers and stores them.
reply=$(play "$pupil" gioca 3 "Alunno di prova" 2>&1) || true
[ "$reply" = SALVATO ] || fail "a pupil's game of 3 was not stored: $reply"
record=$(play "$pupil" leggi 2>&1) || true
[ "$record" = "3|Alunno di prova" ] || fail "the record read back is '$record'"
history=$(play "$pupil" storia 2>&1) || true
printf '%s\n' "$history" | grep -q "$(printf '\t3\t%s\tAlunno di prova$' "$pupil")" \
    || fail "the history lacks the pupil's record: $history"
files=$(inside stat -c '%n %U:%G %a' /var/games/vortalmo/dasmino.txt 2>&1) || true
case $files in
    *" games:games 660" | *" root:games 660") ;;
    *) fail "the score file is '$files'" ;;
esac

# A pupil may not reset it, by the protocol or by the game's command line.
reply=$(play "$pupil" azzera 2>&1) || true
case $reply in
    "ERRORE|-|"?*) ;;
    *) fail "a pupil's reset got '$reply'" ;;
esac
status=0
as "$pupil" vortalmo --azzera-record >"$layer/out" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "vortalmo --azzera-record by a pupil ended with $status: $(cat "$layer/out")"
record=$(play "$pupil" leggi 2>&1) || true
[ "$record" = "3|Alunno di prova" ] || fail "after a pupil's reset the record is '$record'"
status=0
as "$pupil" vortalmo --record >"$layer/out" 2>&1 || status=$?
{ [ "$status" -eq 0 ] && grep -q "Alunno di prova" "$layer/out"; } \
    || fail "vortalmo --record by a pupil ($status): $(cat "$layer/out")"

# A teacher may.
reply=$(play "$teacher" azzera 2>&1) || true
[ "$reply" = AZZERATO ] || fail "the teacher's reset got '$reply'"
record=$(play "$teacher" leggi 2>&1) || true
case $record in
    "3|"*) fail "after the teacher's reset the record is still '$record'" ;;
esac
reply=$(play "$pupil" gioca 1 "Seconda prova" 2>&1) || true
[ "$reply" = SALVATO ] || fail "a game of 1 after the reset was not stored: $reply"
status=0
as "$teacher" vortalmo --azzera-record >"$layer/out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "vortalmo --azzera-record by a teacher ended with $status: $(cat "$layer/out")"

if [ "$failures" -ne 0 ]; then
    echo "installed-service: $failures failure(s)" >&2
    exit 1
fi
echo "installed-service: OK"
