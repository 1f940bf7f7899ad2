#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# The installed record service under a real systemd, tried by pupils and a
# teacher with a shell: made-up scores and broken messages store nothing and
# end the session with an Italian reason; the service cannot be signalled,
# stopped or traced by a pupil; one pupil's connections by the hundred do not
# stop another's read or save, nor does a flood of them or a pupil's
# subordinate uids; a worker killed takes only its own game; a teacher
# resets, a pupil is refused; two games ending at once keep the higher; a
# real game stores the service's own count.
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
unit=vortalmo-referee.service

# Inside, before systemd boots: the install, the users, the 1.0 record
# directory.
# The client goes inside too: /tmp, where the build may lie, is fresh there.
setup="
    cmake --install '$build' >/dev/null
    install -D -m 644 '$scratch/refereeclient.py' /usr/local/lib/vortalmo-tests/refereeclient.py
    groupadd -f vortalmo-maestri
    for user in vortalmo-alunno1 vortalmo-alunno2 vortalmo-alunno3 vortalmo-alunno4 vortalmo-alunno5 vortalmo-maestra; do
        getent passwd \$user >/dev/null || useradd -M -d /nonexistent -s /bin/sh \$user
    done
    # The machine may know these accounts already: only their groups matter.
    for user in vortalmo-alunno1 vortalmo-alunno2 vortalmo-alunno3 vortalmo-alunno4 vortalmo-alunno5; do
        usermod -G '' \$user
    done
    usermod -G vortalmo-maestri vortalmo-maestra
    # A pupil's subordinate uids, as uidmap gives them for rootless
    # containers: none of them has an account.
    sed -i '/^vortalmo-alunno1:/d' /etc/subuid 2>/dev/null || true
    echo vortalmo-alunno1:1100000:65536 >>/etc/subuid
    mkdir -p /var/games
    rm -rf $records
    install -d -o root -g games -m 2770 $records
    # The same files for a referee started by hand, on the same file system.
    rm -rf /var/games/vortalmo-by-hand
    install -d -o vortalmo-alunno2 -m 700 /var/games/vortalmo-by-hand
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
# Waits for a state, however long a busy machine takes to reach it; the
# ten minutes are only there so that a broken service ends the test.
wait_for() {
    local tries=6000
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || { echo "  never came: $*"; return 0; }
        sleep 0.1
    done
}
both_held() { grep -q held "$1" 2>/dev/null && grep -q held "$2" 2>/dev/null; }
hold() {
    exec 7<>"$scratch/hold"
    # A former hold's words must not pass for this one's.
    rm -f "$scratch/hold.out"
    client vortalmo-alunno1 hold "$1" <"$scratch/hold" >"$scratch/hold.out" 7>&- &
    holder=$!
    wait_for grep -q held "$scratch/hold.out"
}
unchanged_since() {
    local f ok=0
    for f in dasmino.txt ndasmino.txt storia.txt; do
        file_bytes "$f" | cmp -s - "$scratch/$1/$f" || { echo "  $f changed:"; file_bytes "$f" | xxd | head -3; ok=1; }
    done
    return $ok
}

echo "# the units"
ns_run systemd-analyze verify /lib/systemd/system/vortalmo-referee.socket /lib/systemd/system/$unit \
    >"$scratch/verify.log" 2>&1
check "systemd-analyze verify finds nothing in the units" test ! -s "$scratch/verify.log" || cat "$scratch/verify.log"
exposure=$(ns_run systemd-analyze security --no-pager $unit 2>/dev/null | grep -oP 'Overall exposure level for \S+: \K[0-9.]+')
echo "  systemd-analyze security $unit: $exposure"
check "the service's exposure is 0.4 or less" awk -v e="$exposure" 'BEGIN { exit !(e != "" && e + 0 <= 0.4) }'
check "the socket is listening" test "$(ns_run systemctl is-active vortalmo-referee.socket)" = active

# A figure: what a game waits at its start (connect, start, read the
# record) through the service, against the same referee started by hand
# over a socket pair, on the same file system: 21 of each, taken in turns so
# that the machine's load weighs on both alike, and their medians (the
# service's first start left out).
client vortalmo-alunno2 start >/dev/null
referee_program=$(ns_run sh -c "ls /usr/local/lib/games/vortalmo/vortalmo-referee /usr/lib/games/vortalmo/vortalmo-referee 2>/dev/null | head -n 1")
: >"$scratch/through.times" && : >"$scratch/by-hand.times"
for _ in $(seq 21); do
    client vortalmo-alunno2 start | cut -d' ' -f1 >>"$scratch/through.times"
    client vortalmo-alunno2 spawn "$referee_program" /var/games/vortalmo-by-hand | cut -d' ' -f1 >>"$scratch/by-hand.times"
done
median() { sort -n "$1" | sed -n 11p; }
service_start=$(median "$scratch/through.times")
by_hand=$(median "$scratch/by-hand.times")
ratio=$(awk -v a="$service_start" -v b="$by_hand" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "none" }')
echo "  a game's start through the service $service_start s, by hand over a socket pair $by_hand s: ratio $ratio"

echo "# a real game stores the service's count"
check "a pupil who plays two right answers stores 2" test "$(client vortalmo-alunno1 play 2 Anna)" = SALVATO
check "the score file holds 2 as 1.0 wrote it" test "$(file_bytes dasmino.txt | xxd -p)" = "$(printf '2\r\n' | xxd -p)"
check "the holder file holds the typed name" test "$(file_bytes ndasmino.txt | xxd -p)" = "$(printf 'Anna\r\n' | xxd -p)"
check "the history names the account and the game" \
    ns_run grep -qP '^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\t2\tvortalmo-alunno1\tAnna\tpartita \d+@\S+$' "$records/storia.txt"
check "the files are the 1.0 layout's" test "$(ns_run stat -c '%U:%G %a' "$records/dasmino.txt" "$records" | tr '\n' ' ')" = "games:games 660 root:games 2770 "
check "a pupil reads the record" grep -q Anna <<<"$(client vortalmo-alunno2 read)"

echo "# forged messages store nothing and end the session"
snapshot before
for scenario in score-without-game answer-before-question answer-after-end long-line garbage half-closed; do
    # shellcheck disable=SC2086
    check "$scenario: refused, the session ends" client vortalmo-alunno2 $scenario
done
check "the record files are byte for byte as before" unchanged_since before

echo "# a pupil cannot signal, stop or trace the service"
mkfifo "$scratch/hold"
hold 1
door=$(ns_run systemctl show -P MainPID $unit)
workers() { ns_run pgrep -u games -P "$door"; }
no_workers() { [ -z "$(workers)" ]; }
referee=$(workers | head -n 1)
check "a worker runs as games for the held game" test -n "$referee"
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
# Its worker ends as soon as it reads the end, and frees its place.
wait_for no_workers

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

echo "# a pupil's subordinate uids are that pupil"
# uid 1100006 has no account: it is one of vortalmo-alunno1's.
as_subuid() { ns_run setpriv --reuid="$1" --regid="$1" --clear-groups /usr/bin/python3 \
    /usr/local/lib/vortalmo-tests/refereeclient.py "$socket" "${@:2}"; }
exec 7<>"$scratch/hold"
as_subuid 1100006 hold 2 <"$scratch/hold" >"$scratch/sub1.out" 7>&- &
sub1=$!
as_subuid 1100007 hold 100 <"$scratch/hold" >"$scratch/sub2.out" 7>&- &
sub2=$!
wait_for both_held "$scratch/sub1.out" "$scratch/sub2.out"
echo "  uid 1100006: $(grep held "$scratch/sub1.out"); uid 1100007: $(grep held "$scratch/sub2.out")"
check "a pupil's subordinate uids hold four games together" \
    test "$(cat "$scratch/sub1.out" "$scratch/sub2.out" | grep -oP 'held \K\d+' | awk '{ t += $1 } END { print t + 0 }')" = 4
own=$(client vortalmo-alunno1 start 2>&1)
check "the pupil's own account is refused a fifth game" grep -q "partite aperte" <<<"$own"
check "another pupil starts a game meanwhile" grep -q "|" <<<"$(client vortalmo-alunno2 start)"
exec 7>&-
wait "$sub1" "$sub2"
wait_for no_workers
check "a game of a subordinate uid is stored under its owner" \
    test "$(as_subuid 1100006 play 0 Sub)" = "NON BATTUTO"
check "a uid that is nobody's is its number" test "$(ns_run setpriv --reuid=4000000 --regid=4000000 --clear-groups \
    /usr/bin/python3 /usr/local/lib/vortalmo-tests/refereeclient.py "$socket" play 0 Nessuno)" = "NON BATTUTO"

echo "# a pupil's flood of connections does not keep the class out"
# vortalmo-alunno3 floods: the front door turns such a pupil away for up to
# ten seconds, which the later checks, by other pupils, never meet.
# systemd in the namespace logs to the kernel's ring buffer.
log_lines() { dmesg | grep -c 'vortalmo-referee'; }
before_flood=$(log_lines)
ns_run touch /run/vortalmo-flood
flooders=()
for _ in $(seq 8); do
    ns_as vortalmo-alunno3 /usr/bin/python3 /usr/local/lib/vortalmo-tests/refereeclient.py "$socket" flood /run/vortalmo-flood \
        >>"$scratch/flood.out" 2>&1 &
    flooders+=($!)
done
# The flood is under way before the first game starts.
wait_for grep -qs . "$scratch/flood.out"
# Ten games of another pupil, one after another while the flood runs.
: >"$scratch/starts.out"
for _ in $(seq 10); do client vortalmo-alunno2 start >>"$scratch/starts.out" 2>&1; done
ns_run rm /run/vortalmo-flood
wait "${flooders[@]}"
echo "  the flood: $(grep -oP 'made \K\d+' "$scratch/flood.out" | awk '{ t += $1 } END { print t + 0 }') connections by 8 processes while the ten games started"
echo "  the other pupil's ten starts, the worst: $(grep -oP '^[0-9.]+(?= )' "$scratch/starts.out" | sort -n | tail -n 1) s"
check "all ten games of the other pupil reached the referee" test "$(grep -c '|' "$scratch/starts.out")" = 10
check "the socket still listens" test "$(ns_run systemctl is-active vortalmo-referee.socket)" = active
check "the service still runs" test "$(ns_run systemctl is-active $unit)" = active
check "it never restarted" test "$(ns_run systemctl show -P NRestarts $unit)" = 0
# The kernel's memory for the flood's sockets is charged to the service.
peak_memory() {
    local v1 v2
    v1=$(ns_run cat /proc/"$door"/cgroup | sed -n 's/^[0-9]*:memory://p')
    v2=$(ns_run cat /proc/"$door"/cgroup | sed -n 's/^0:://p')
    cat "/sys/fs/cgroup/memory$v1/memory.max_usage_in_bytes" 2>/dev/null \
        || cat "/sys/fs/cgroup$v2/memory.peak" 2>/dev/null || echo unknown
}
echo "  the service's memory at its peak, the kernel's included: $(peak_memory) bytes"
after_flood=$(log_lines)
echo "  systemd's log lines about the referee: $before_flood before the flood, $after_flood after"
check "systemd's log does not grow with the connections" test $((after_flood - before_flood)) -lt 10
wait_for no_workers

echo "# a worker that crashes ends only its own game"
mkfifo "$scratch/hold2"
exec 7<>"$scratch/hold"
client vortalmo-alunno1 hold 1 <"$scratch/hold" >"$scratch/crash1.out" 7>&- &
crashed_client=$!
exec 8<>"$scratch/hold2"
client vortalmo-alunno2 hold 1 <"$scratch/hold2" >"$scratch/crash2.out" 8>&- &
kept_client=$!
wait_for both_held "$scratch/crash1.out" "$scratch/crash2.out"
victim=$(ns_run pgrep -u games -P "$door" -n)
survivor=$(ns_run pgrep -u games -P "$door" -o)
check "two games run, a worker each" test -n "$victim" -a -n "$survivor" -a "$victim" != "$survivor"
ns_run kill -SEGV "$victim"
gone() { ! ns_run kill -0 "$1" 2>/dev/null; }
wait_for gone "$victim"
check "the crashed worker is gone, reaped" gone "$victim"
check "the other game's worker still runs" ns_run kill -0 "$survivor"
check "the front door still runs, the same process" test "$(ns_run systemctl show -P MainPID $unit)" = "$door"
check "and a new game starts" grep -q "|" <<<"$(client vortalmo-alunno2 start)"
exec 7>&- 8>&-
wait "$crashed_client" "$kept_client"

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

echo "# the teacher's register"
book=/var/lib/vortalmo/registro.sqlite
check "two pupils play games with known mistakes" test \
    "$(client vortalmo-alunno4 kinds Giulia segno prodotto esatta)/$(client vortalmo-alunno5 kinds Marco altro segno)" = "SALVATO/NON BATTUTO"
ns_as vortalmo-maestra "$game" --esporta-registro /tmp/classe.csv >"$scratch/export.out" 2>&1
sed 's/^/  teacher: /' "$scratch/export.out"
ns_run cat /tmp/classe.csv | tr -d '\r' >"$scratch/classe.csv"
row_of() { grep -c ";$1;$2;[0-9]*;-\?[0-9]*;[0-9]*;-\?[0-9]*;$3;$4;[0-9]*\$" "$scratch/classe.csv"; }
check "the teacher's export has Giulia's sign and product mistakes and her right answer" test \
    "$(row_of vortalmo-alunno4 Giulia sbagliata segno)$(row_of vortalmo-alunno4 Giulia sbagliata prodotto)$(row_of vortalmo-alunno4 Giulia esatta '')" = 111
check "and Marco's, with their kinds" test \
    "$(row_of vortalmo-alunno5 Marco sbagliata altro)$(row_of vortalmo-alunno5 Marco sbagliata segno)" = 11
check "the export begins with its header" grep -q '^.\?Data e ora;Account;Nome;Partita' "$scratch/classe.csv"
ns_as vortalmo-alunno4 "$game" --esporta-registro /tmp/giulia.csv >/dev/null 2>&1
ns_run cat /tmp/giulia.csv | tr -d '\r' >"$scratch/giulia.csv"
check "a pupil's export holds only their own rows" test "$(tail -n +2 "$scratch/giulia.csv" | grep -vc ';vortalmo-alunno4;')" = 0
check "and all of them" test "$(grep -c ';vortalmo-alunno4;Giulia;' "$scratch/giulia.csv")" = 3
client vortalmo-alunno4 rows PARTITE vortalmo-alunno5 - - >"$scratch/other.out"
status=$?
check "a pupil cannot read another's games" test "$status:$(cat "$scratch/other.out")" = "1:puoi vedere solo le tue partite"
refused() { ! "$@" >/dev/null 2>&1; }
check "the register's file is there, and not empty" ns_run test -s $book
check "a pupil cannot open the register's file" refused ns_as vortalmo-alunno4 cat $book
check "nor list its directory" refused ns_as vortalmo-alunno4 ls /var/lib/vortalmo
check "the register is the service's alone" test "$(ns_run stat -c '%U %a' /var/lib/vortalmo)" = "games 700"

# A worker killed mid-game: the game is kept as left, the database whole.
exec 7<>"$scratch/hold"
client vortalmo-alunno4 answer-and-hold Ucciso <"$scratch/hold" >"$scratch/killed.out" 7>&- &
killed_client=$!
wait_for grep -q answered "$scratch/killed.out"
door=$(ns_run systemctl show -P MainPID $unit)
for worker in $(workers); do ns_run kill -KILL "$worker"; done
exec 7>&-
wait "$killed_client"
integrity() { ns_run /usr/bin/python3 -c "import sqlite3; print(sqlite3.connect('file:$book?mode=ro', uri=True).execute('PRAGMA integrity_check').fetchone()[0])"; }
client vortalmo-maestra rows PARTITE vortalmo-alunno4 - - >"$scratch/killed-rows"
check "a game whose worker was killed is kept as left, with its answer" \
    grep -qP '\tUcciso\t[^\t]+\t\tinterrotta\t0\t1$' "$scratch/killed-rows"
check "PRAGMA integrity_check says ok" test "$(integrity)" = ok

# Twenty games at once from five accounts (four each, the bound of one
# person), each kept. Not the flood's pupil: the front door may still be
# turning them away for the connections they closed without a word.
crowd=()
for user in vortalmo-alunno1 vortalmo-alunno2 vortalmo-alunno4 vortalmo-alunno5 vortalmo-maestra; do
    for n in 1 2 3 4; do
        client "$user" kinds "Folla$n" esatta >/dev/null &
        crowd+=($!)
    done
done
wait "${crowd[@]}"
check "twenty games at once from five accounts are all kept" \
    test "$(client vortalmo-maestra rows PARTITE - - - | grep -cP '\tFolla[1-4]\t')" = 20
check "and still the database is whole" test "$(integrity)" = ok

ns_as vortalmo-alunno4 "$game" --cancella-alunno vortalmo-alunno5 >"$scratch/erase-refused.out" 2>&1
status=$?
check "a pupil's erase is refused in Italian with status 1" \
    bash -c "test $status = 1 && grep -q 'solo un insegnante' '$scratch/erase-refused.out'"
ns_as vortalmo-maestra "$game" --cancella-alunno vortalmo-alunno5 >"$scratch/erase.out" 2>&1
sed 's/^/  teacher: /' "$scratch/erase.out"
check "a teacher erases a pupil's games" test -z "$(client vortalmo-maestra rows PARTITE vortalmo-alunno5 - -)"

echo "# two games ending at once keep the higher"
at=$(($(date +%s) + 4))
client vortalmo-alunno1 play 2 Primo "$at" >"$scratch/first.out" &
first=$!
client vortalmo-alunno2 play 1 Seconda "$at" >"$scratch/second.out" &
wait "$first" $!
echo "  $(cat "$scratch/first.out") / $(cat "$scratch/second.out")"
check "the higher score is kept" test "$(file_bytes dasmino.txt | xxd -p)" = "$(printf '2\r\n' | xxd -p)"
check "with its holder" test "$(file_bytes ndasmino.txt | xxd -p)" = "$(printf 'Primo\r\n' | xxd -p)"

echo "# a record no script can take, and a teacher's word on one game"
ns_run sh -c "cat $records/dasmino.txt $records/ndasmino.txt" >"$scratch/before-pace"
client vortalmo-alunno2 at-floor 60 Lesto >"$scratch/script.out"
echo "  a script at the floor for a minute: $(cat "$scratch/script.out")"
check "a script answering at the floor for a minute is held for a teacher" \
    bash -c "grep -qx '[0-9]* DA CONFERMARE' '$scratch/script.out' && test \$(cut -d' ' -f1 '$scratch/script.out') -gt 20"
check "the record does not move" test "$(ns_run sh -c "cat $records/dasmino.txt $records/ndasmino.txt" | xxd -p)" = "$(xxd -p "$scratch/before-pace")"
check "a script at a pupil's pace, 1.5 to 4 s an answer, takes the record" \
    test "$(client vortalmo-alunno1 human-pace 12 Paziente)" = SALVATO
held=$(client vortalmo-maestra rows PARTITE vortalmo-alunno2 - - | awk -F'\t' '$6 == "da confermare" { print $1 }')
echo "  the held game: $held"
for tool in --conferma-partita --annulla-partita; do
    ns_as vortalmo-alunno1 "$game" $tool "$held" >"$scratch/pupil-word.out" 2>&1
    status=$?
    check "a pupil's $tool is refused in Italian with status 1" \
        bash -c "test $status = 1 && grep -q 'solo un insegnante' '$scratch/pupil-word.out'"
done
ns_as vortalmo-maestra "$game" --conferma-partita "$held" >"$scratch/confirm.out" 2>&1
status=$?
sed 's/^/  teacher: /' "$scratch/confirm.out"
check "a teacher confirms the held game, and it takes the record" \
    test "$status/$(file_bytes ndasmino.txt | xxd -p)" = "0/$(printf 'Lesto\r\n' | xxd -p)"
ns_as vortalmo-maestra "$game" --annulla-partita "$held" >"$scratch/strike.out" 2>&1
status=$?
sed 's/^/  teacher: /' "$scratch/strike.out"
check "then strikes it, and the record falls back to the pupil's game" \
    test "$status/$(file_bytes dasmino.txt | xxd -p)/$(file_bytes ndasmino.txt | xxd -p)" = "0/$(printf '12\r\n' | xxd -p)/$(printf 'Paziente\r\n' | xxd -p)"
ns_as vortalmo-alunno1 "$game" --record >"$scratch/record-after.out" 2>&1
sed 's/^/  --record: /' "$scratch/record-after.out"
check "the history says who struck which game" grep -q "partita $held@.* annullata da vortalmo-maestra" "$scratch/record-after.out"

# The next section stores a small record: it starts from none.
ns_as vortalmo-maestra "$game" --azzera-record >/dev/null 2>&1

echo "# a damaged register costs nobody the record"
ns_run sh -c "rm -f $book-wal $book-shm && head -c 8192 /dev/urandom >$book"
before_damage=$(ns_run sha256sum $book)
ns_as vortalmo-maestra "$game" --esporta-registro /tmp/danno.csv >"$scratch/damaged.out" 2>&1
status=$?
sed 's/^/  teacher: /' "$scratch/damaged.out"
check "the teacher is told in Italian, status 1" bash -c "test $status = 1 && grep -q 'danneggiato' '$scratch/damaged.out'"
check "a game still stores its record" test "$(client vortalmo-alunno1 play 3 Tenace)" = SALVATO
check "the record is the game's" test "$(file_bytes dasmino.txt | xxd -p)" = "$(printf '3\r\n' | xxd -p)"
check "the damaged register is left as it was" test "$(ns_run sha256sum $book)" = "$before_damage"

echo
if [ "$failures" != 0 ]; then
    echo "# the referees' journal, for the failures"
    ns_run journalctl --no-pager -o short-monotonic -u vortalmo-referee.socket -u $unit | tail -n 60
    echo "$failures checks failed"
    exit 1
fi
echo "all checks passed"
