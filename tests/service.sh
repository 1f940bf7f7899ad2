#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# The installed record service under a real systemd, tried by pupils and a
# teacher with a shell: made-up scores and broken messages store nothing and
# end the session with an Italian reason; the service cannot be signalled,
# stopped or traced by a pupil; one pupil's connections by the hundred do not
# stop another's read or save; a teacher resets, a pupil is refused; two
# games ending at once keep the higher; a real game stores the service's own
# count.
#
# Needs root (an install, users, systemd in a namespace of its own); skips
# elsewhere. Nothing reaches the machine: see systemd-ns.sh.
#
#   service.sh BUILD_DIR SCRATCH_DIR
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
scratch=$2

skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "needs root to install, add users and boot systemd in a namespace"
for tool in unshare nsenter setpriv useradd groupadd cmp xxd strace; do
    command -v "$tool" >/dev/null || skip "$tool is missing"
done
[ -x /lib/systemd/systemd ] || skip "systemd is not installed"
[ -x /usr/bin/python3 ] || skip "python3 is missing"
getent passwd games >/dev/null || skip "the system has no games user"
unshare --mount --pid --fork true 2>/dev/null || skip "cannot make mount and PID namespaces here"

source "$here/systemd-ns.sh"

rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)
cp "$here/refereeclient.py" "$scratch/"
chmod 755 "$scratch" && chmod 644 "$scratch/refereeclient.py"

failures=0
check() { # description, then the command that must succeed
    local what=$1
    shift
    if "$@"; then
        echo "ok   - $what"
    else
        echo "FAIL - $what"
        failures=$((failures + 1))
    fi
}
finish() {
    ns_stop
    mountpoint -q "$scratch/layers" && umount "$scratch/layers"
}
trap finish EXIT
trap 'exit 1' TERM INT

records=/var/games/vortalmo
socket=/run/vortalmo/referee.socket
unit=vortalmo-referee@.service

# Inside, before systemd boots: the install, the users, the 1.0 record
# directory.
# The client goes inside too: /tmp, where the build may lie, is fresh there.
setup="
    cmake --install '$build' >/dev/null
    install -D -m 644 '$scratch/refereeclient.py' /usr/local/lib/vortalmo-tests/refereeclient.py
    groupadd -f vortalmo-maestri
    for user in vortalmo-alunno1 vortalmo-alunno2 vortalmo-maestra; do
        getent passwd \$user >/dev/null || useradd -M -d /nonexistent -s /bin/sh \$user
    done
    # The machine may know these accounts already: only their groups matter.
    usermod -G '' vortalmo-alunno1 && usermod -G '' vortalmo-alunno2
    usermod -G vortalmo-maestri vortalmo-maestra
    mkdir -p /var/games
    rm -rf $records
    install -d -o root -g games -m 2770 $records
"
ns_boot "$scratch/ns" "$setup" vortalmo-referee.socket || exit 1

client() { ns_as "$1" /usr/bin/python3 /usr/local/lib/vortalmo-tests/refereeclient.py "$socket" "${@:2}"; }
file_bytes() { ns_run cat "$records/$1" 2>/dev/null; }
snapshot() { # copies the record files aside, to compare bytes later
    rm -rf "$scratch/$1" && mkdir "$scratch/$1"
    for f in dasmino.txt ndasmino.txt storia.txt; do file_bytes "$f" >"$scratch/$1/$f"; done
}
# hold N: vortalmo-alunno1 holds N started games open (sets holder) until
# the fifo's writer, fd 7, is closed
hold() {
    exec 7<>"$scratch/hold"
    client vortalmo-alunno1 hold "$1" <"$scratch/hold" >"$scratch/hold.out" 7>&- &
    holder=$!
    for _ in $(seq 100); do grep -q held "$scratch/hold.out" && break; sleep 0.1; done
}
unchanged_since() {
    local f ok=0
    for f in dasmino.txt ndasmino.txt storia.txt; do
        file_bytes "$f" | cmp -s - "$scratch/$1/$f" || { echo "  $f changed:"; file_bytes "$f" | xxd | head -3; ok=1; }
    done
    return $ok
}

echo "# the units"
ns_run systemd-analyze verify /lib/systemd/system/vortalmo-referee.socket /lib/systemd/system/vortalmo-referee@.service \
    >"$scratch/verify.log" 2>&1
check "systemd-analyze verify finds nothing in the units" test ! -s "$scratch/verify.log" || cat "$scratch/verify.log"
exposure=$(ns_run systemd-analyze security --no-pager vortalmo-referee@x.service 2>/dev/null | grep -oP 'Overall exposure level for \S+: \K[0-9.]+')
echo "  systemd-analyze security vortalmo-referee@x.service: $exposure"
check "the service's exposure is 1.0 or less" awk -v e="$exposure" 'BEGIN { exit !(e != "" && e + 0 <= 1.0) }'
check "the socket is listening" test "$(ns_run systemctl is-active vortalmo-referee.socket)" = active

# A figure, not a check: what a game waits at its start for the machine's
# referee, systemd's start of a sandboxed instance included (median of 11).
times=$(for _ in $(seq 11); do client vortalmo-alunno2 read | cut -d' ' -f1; done | sort -n)
echo "  connect and read the record through the service, median of 11: $(sed -n 6p <<<"$times") s"

echo "# a real game stores the service's count"
check "a pupil who plays two right answers stores 2" test "$(client vortalmo-alunno1 play 2 Anna)" = SALVATO
check "the score file holds 2 as 1.0 wrote it" test "$(file_bytes dasmino.txt | xxd -p)" = "$(printf '2\r\n' | xxd -p)"
check "the holder file holds the typed name" test "$(file_bytes ndasmino.txt | xxd -p)" = "$(printf 'Anna\r\n' | xxd -p)"
check "the history names the account" ns_run grep -qP '^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\t2\tvortalmo-alunno1\tAnna$' "$records/storia.txt"
check "the files are the 1.0 layout's" test "$(ns_run stat -c '%U:%G %a' "$records/dasmino.txt" "$records" | tr '\n' ' ')" = "games:games 660 root:games 2770 "
check "a pupil reads the record" grep -q Anna <<<"$(client vortalmo-alunno2 read)"

echo "# forged messages store nothing and end the session"
snapshot before
for scenario in score-without-game answer-before-question answer-after-end "too-fast 3" long-line garbage half-closed; do
    # shellcheck disable=SC2086
    check "$scenario: refused, the session ends" client vortalmo-alunno2 $scenario
done
check "the record files are byte for byte as before" unchanged_since before

echo "# a pupil cannot signal, stop or trace the service"
mkfifo "$scratch/hold"
hold 1
referee=$(ns_run pgrep -u games -f '^/.*/vortalmo-referee$' | head -n 1)
check "a referee runs as games for the held game" test -n "$referee"
fails() { [ -n "$referee" ] && ! "$@"; }
check "kill -STOP by a pupil fails" fails ns_as vortalmo-alunno1 kill -STOP "$referee"
check "kill -KILL by a pupil fails" fails ns_as vortalmo-alunno1 kill -KILL "$referee"
check "strace -p by a pupil fails" fails ns_as vortalmo-alunno1 timeout 5 strace -o /dev/null -p "$referee"
check "a ptrace attach by a pupil is refused (EPERM)" ns_as vortalmo-alunno1 /usr/bin/python3 -c "
import ctypes, sys
libc = ctypes.CDLL(None, use_errno=True)
sys.exit(0 if libc.ptrace(16, $referee, None, None) == -1 and ctypes.get_errno() == 1 else 1)"
check "the referee still runs, not stopped" test "$(ns_run ps -o stat= -p "$referee" | cut -c1)" = S
exec 7>&-
wait "$holder"
# Its referee ends as soon as it reads the end, and frees its slot.
for _ in $(seq 300); do ns_run pgrep -u games -f '^/.*/vortalmo-referee$' >/dev/null || break; sleep 0.1; done

echo "# a hundred connections of one pupil do not stop another"
hold 100
cat "$scratch/hold.out" | sed 's/^/  /'
check "one account holds four games, the fifth is refused in Italian" \
    bash -c "grep -q 'held 4 refused 96' '$scratch/hold.out' && grep -q 'partite aperte' '$scratch/hold.out'"
read_reply=$(client vortalmo-alunno2 read)
echo "  the other pupil's read, in seconds: ${read_reply%% *}"
check "the other pupil reads meanwhile" grep -q Anna <<<"$read_reply"
check "the other pupil saves meanwhile" test "$(client vortalmo-alunno2 play 0 Zero)" = "NON BATTUTO"
exec 7>&-
wait "$holder"

echo "# a pupil's flood of connections does not stop the service"
ns_as vortalmo-alunno1 /usr/bin/python3 -c "
import socket
for _ in range(300):
    s = socket.socket(socket.AF_UNIX)
    s.settimeout(5)
    s.connect('$socket')
    s.close()"
# Past the socket's 64 connections systemd turns new ones away until the
# flood's referees have ended: wait for them, not for a guessed time.
for _ in $(seq 300); do
    [ "$(ns_run systemctl show -P NConnections vortalmo-referee.socket 2>/dev/null)" = 0 ] && break
    sleep 0.1
done
check "the socket still listens after 300 connections in a second" test "$(ns_run systemctl is-active vortalmo-referee.socket)" = active
check "and the other pupil still reads" grep -q Anna <<<"$(client vortalmo-alunno2 read 2>/dev/null)"
# Refused and flooded connections leave nothing behind in systemd: no unit
# is kept for every connection a pupil opens.
check "no referee is left as a failed unit" \
    test -z "$(ns_run systemctl list-units --all --failed --no-legend 'vortalmo-referee@*' 2>/dev/null)"

echo "# teachers keep the record"
game=$(ns_run sh -c "ls /usr/local/games/vortalmo /usr/games/vortalmo 2>/dev/null | head -n 1")
ns_as vortalmo-alunno1 "$game" --azzera-record >"$scratch/refused.out" 2>&1
status=$?
sed 's/^/  pupil: /' "$scratch/refused.out"
check "a pupil's reset is refused with status 1" test "$status" = 1
check "the refusal is in Italian" grep -q "solo un insegnante" "$scratch/refused.out"
check "the record is still there" test "$(file_bytes dasmino.txt | xxd -p)" = "$(printf '2\r\n' | xxd -p)"
ns_as vortalmo-maestra "$game" --azzera-record >"$scratch/reset.out" 2>&1
status=$?
sed 's/^/  teacher: /' "$scratch/reset.out"
check "a teacher resets" test "$status" = 0
check "the record is empty after the reset" test -z "$(file_bytes dasmino.txt)"
ns_run "$game" --azzera-record >"$scratch/root-reset.out" 2>&1
status=$?
sed 's/^/  root: /' "$scratch/root-reset.out"
check "root resets, in no group" test "$status" = 0
ns_as vortalmo-alunno2 "$game" --record >"$scratch/record.out" 2>&1
sed 's/^/  --record: /' "$scratch/record.out"
check "--record shows the history with the accounts" \
    bash -c "grep -q vortalmo-alunno1 '$scratch/record.out' && grep -q vortalmo-maestra '$scratch/record.out'"

echo "# two games ending at once keep the higher"
at=$(($(date +%s) + 4))
client vortalmo-alunno1 play 2 Primo "$at" >"$scratch/first.out" &
first=$!
client vortalmo-alunno2 play 1 Seconda "$at" >"$scratch/second.out" &
wait "$first" $!
echo "  $(cat "$scratch/first.out") / $(cat "$scratch/second.out")"
check "the higher score is kept" test "$(file_bytes dasmino.txt | xxd -p)" = "$(printf '2\r\n' | xxd -p)"
check "with its holder" test "$(file_bytes ndasmino.txt | xxd -p)" = "$(printf 'Primo\r\n' | xxd -p)"

echo
if [ "$failures" != 0 ]; then
    echo "# the referees' journal, for the failures"
    ns_run journalctl --no-pager -o short-monotonic -u vortalmo-referee.socket -u 'vortalmo-referee@*' | tail -n 60
    echo "$failures checks failed"
    exit 1
fi
echo "all checks passed"
