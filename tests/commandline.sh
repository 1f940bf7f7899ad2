#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# Runs the program as a shell user would: help and version without any
# display, wrong arguments, and a start with no display at all. Checks the
# exit status and what lands on standard output and standard error.
#
#   tests/commandline.sh PROGRAM VERSION
set -uo pipefail

program=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# run NAME STATUS ARGS...: runs the program with no display of any kind and
# checks its status; the outputs are left in $work/out and $work/err.
run() {
    local name=$1 expected=$2
    shift 2
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
        timeout 20 "$program" "$@" >"$work/out" 2>"$work/err"
    local status=$?
    if [ "$status" -ne "$expected" ]; then
        fail "$name: status $status, expected $expected; stderr: $(head -c 300 "$work/err")"
    fi
    case=$name
}

has() {   # has FILE TEXT
    grep -q -F -- "$2" "$work/$1" || fail "$case: $1 lacks '$2': $(head -c 300 "$work/$1")"
}
empty() {
    [ ! -s "$work/$1" ] || fail "$case: $1 is not empty: $(head -c 300 "$work/$1")"
}
lines() {   # lines FILE N
    local n
    n=$(wc -l <"$work/$1")
    [ "$n" -eq "$2" ] || fail "$case: $1 has $n lines, expected $2: $(head -c 300 "$work/$1")"
}

for option in --help -h; do
    run "$option" 0 "$option"
    has out "Uso: vortalmo [OPZIONE]"
    has out "--version"
    empty err
done

# The help explains the game: the keys, the clock, the record and who may
# reset it; it fits an 80-column terminal.
run "--help explains" 0 --help
for text in "quindici minuti" "Invio" "Alt+N" "Alt+X" "--record" "--azzera-record" \
    "adduser maestra vortalmo-maestri" "--registro" "--esporta-registro FILE" "--cancella-alunno ACCOUNT" \
    "--conferma-partita N" "--annulla-partita N" "un insegnante la"; do
    has out "$text"
done
grep -q "^    T  " "$work/out" || fail "$case: the help does not name the key T"
grep -q "^    R  " "$work/out" || fail "$case: the help does not name the key R"
long=$(awk 'length($0) > 80' "$work/out")
[ -z "$long" ] || fail "$case: lines longer than 80 columns: $long"

for option in --version -v; do
    run "$option" 0 "$option"
    [ "$(head -n 1 "$work/out")" = "Vortalmo $version" ] || fail "$case: first line is '$(head -n 1 "$work/out")'"
    has out "GPLv3"
    empty err
done

# Help wins even after an option of the toolkit's.
run "-platform xcb --help" 0 -platform xcb --help
has out "Uso: vortalmo"

run "unknown option" 2 --colori
has err "opzione sconosciuta: --colori"
has err "vortalmo --help"
empty out

run "unexpected argument" 2 partita
has err "argomento inatteso: partita"
empty out

run "option without its value" 2 -display
has err "manca il valore dell'opzione: -display"

# The register's options each stand alone, with their one value.
for args in "--esporta-registro" "--cancella-alunno" "--conferma-partita" "--annulla-partita"; do
    run "$args without its value" 2 $args
    has err "manca il valore dell'opzione: $args"
done
run "--registro with another option" 2 --registro --record
has err "l'opzione va data da sola: --registro"
run "--esporta-registro with two files" 2 --esporta-registro a.csv b.csv
has err "l'opzione va data da sola: --esporta-registro"
run "--cancella-alunno after another option" 2 --record --cancella-alunno anna
has err "l'opzione va data da sola"
run "--cancella-alunno with an empty account" 2 --cancella-alunno ""
has err "il valore dell'opzione è vuoto"
run "--cancella-alunno with no account's name" 1 --cancella-alunno "anna; rm"
has err "non è il nome di un account"
# A game's number is digits, as the register shows it.
for number in "12a" "-3" "1 2" "1234567890"; do
    run "--annulla-partita '$number'" 2 --annulla-partita "$number"
    has err "il numero della partita non è valido: $number"
done
run "--conferma-partita with two numbers" 2 --conferma-partita 1 2
has err "l'opzione va data da sola"

# No display: one Italian line and status 1, not the toolkit's abort (134)
# with its English messages.
for how in "none" "unreachable"; do
    if [ "$how" = none ]; then
        run "no display" 1
    else
        run "unreachable display" 1 -display :4242
    fi
    lines err 1
    has err "vortalmo: nessuno schermo disponibile"
    ! grep -q -i "qt\|plugin" "$work/err" || fail "$case: the toolkit's messages show: $(cat "$work/err")"
    empty out
done

# The toolkit's platform chosen by name works as before.
run "offscreen --version" 0 -platform offscreen --version
has out "Vortalmo $version"

# A name is printed for the teacher as text, never as the terminal's
# commands: the bytes 0x90 and 0x9D are C1 controls (a device control
# string, an operating system command) when read as themselves, ESC and BEL
# are C0. The files keep their bytes.
export XDG_STATE_HOME=$work/state
mkdir -p "$XDG_STATE_HOME/vortalmo"
printf '7\r\n' >"$XDG_STATE_HOME/vortalmo/dasmino.txt"
printf 'Ann\x90a\x9d]0;x\x07\r\n' >"$XDG_STATE_HOME/vortalmo/ndasmino.txt"
printf '2026-12-13 10:05:00\t7\tpupil\x1b[31m\tAnn\x90a\x9d]0;x\x07\n' >"$XDG_STATE_HOME/vortalmo/storia.txt"
cp "$XDG_STATE_HOME/vortalmo/ndasmino.txt" "$work/holder-before"
run "--record with control characters in a name" 0 --record
has out "Il record è di Ann?a?]0;x? con punti 7."
has out "punti 7  Ann?a?]0;x?  (utente pupil?[31m)"
! LC_ALL=C grep -q -P '[\x00-\x09\x0b-\x1f\x7f]|\xc2[\x80-\x9f]' "$work/out" \
    || fail "$case: a control character reaches the terminal: $(xxd "$work/out" | head -5)"
cmp -s "$work/holder-before" "$XDG_STATE_HOME/vortalmo/ndasmino.txt" || fail "$case: the holder file changed"

# An export that cannot be written says why, and leaves nothing behind.
run "--esporta-registro into a missing directory" 1 --esporta-registro "$work/nowhere/registro.csv"
has err "$work/nowhere/registro.csv"
empty out
[ ! -e "$work/nowhere" ] || fail "$case: something was made"
unset XDG_STATE_HOME

if [ "$failures" -ne 0 ]; then
    echo "commandline: $failures failure(s)" >&2
    exit 1
fi
echo "commandline: OK"
