#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# Plays the real program by ear, as a pupil who cannot see the screen would:
# the Orca screen reader runs, and the game is played with the keyboard
# alone. Checks, through the accessibility bus, what each control tells a
# screen reader (the labels, the question, the verdict, the time left) and
# where the keyboard is after every box; then checks that Orca said it all.
#   accessibility.sh PROGRAM RECORD_DIR [partita|tempo|registro]
# "partita" (the default) plays a game over a record of Luca's and leaves
# with Exit; "tempo" plays until the time is over, on a clock running thirty
# times as fast (faketime), and hears the final counters; "registro" opens
# the teacher's register on two games of Giulia's, played against the real
# referee, and hears a row of its pupils and its charts in words.
# Everything runs on a private D-Bus session, with its own accessibility bus,
# speech server and Orca; the speech goes nowhere. Set VORTALMO_ORCA_SPEECH
# to a file to keep what Orca said.
set -euo pipefail

if [[ -z ${VORTALMO_PRIVATE_BUS:-} ]]; then
    command -v dbus-run-session >/dev/null || { echo "FAIL: dbus-run-session is missing" >&2; exit 1; }
    VORTALMO_PRIVATE_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

here=$(cd "$(dirname "$0")" && pwd)
program=$1
records=$2
mode=${3:-partita}
work=$(mktemp -d)
rm -rf "$records"
if [[ $mode == partita ]]; then
    # The real referee: it holds a quick answer's verdict until its floor.
    export VORTALMO_E2E_PACED=1
    # A record to hear at the start, and to beat.
    mkdir -m 770 "$records"
    printf '1\r\n' >"$records/dasmino.txt"
    printf 'Luca\r\n' >"$records/ndasmino.txt"
fi
python=/usr/bin/python3

# Every wait is for something Orca or the game does, however long a busy
# machine takes; its ceiling (desktop_wait) is reached only on failure.
source "$here/desktop.sh"

# The trace, Orca's words and the program's errors.
fail() {
    echo "FAIL: $*" >&2
    echo "--- trace ---" >&2
    cat "$work/trace" >&2 || true
    echo "--- what Orca said ---" >&2
    speech >&2 || true
    echo "--- standard error ---" >&2
    cat "$work/stderr" >&2 || true
    program_stacks >&2
    exit 1
}
speech() {
    grep -a "SPEECH OUTPUT: " "$work/orca.log" | sed -e "s/^.*SPEECH OUTPUT: '//" -e "s/'\[\?[ ]*{.*\$//"
}

# A home, a runtime directory and a speech server of its own, so that
# nothing is shared with a desktop or another test on the machine.
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
export LANG=it_IT.UTF-8 LANGUAGE=it
export SPEECHD_ADDRESS=unix_socket:$XDG_RUNTIME_DIR/speechd.sock
mkdir -p "$work/speechd/modules"
cp /etc/speech-dispatcher/modules/espeak-ng.conf "$work/speechd/modules/"
cat >"$work/speechd/speechd.conf" <<'CONF'
AudioOutputMethod "libao"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "it"
CONF
echo "default_driver=null" >"$HOME/.libao" # the sound goes nowhere

pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    desktop_cleanup
}
trap cleanup EXIT
start_desktop 1024x768

# Until COMMAND succeeds; WHAT says what failed if it never does.
wait_until() {
    local what=$1 started=$SECONDS
    shift
    until "$@"; do
        ((SECONDS < started + desktop_wait)) || fail "$what after $((SECONDS - started)) s"
        sleep 0.1
    done
}
a11y_bus_up() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner org.a11y.Bus 2>/dev/null | grep -q true
}
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
wait_until "the accessibility bus did not start" a11y_bus_up
speech-dispatcher --run-single --timeout 0 --config-dir "$work/speechd" --communication-method unix_socket \
    --socket-path "$XDG_RUNTIME_DIR/speechd.sock" --log-level 1 >/dev/null 2>&1 &
pids+=($!)
wait_until "the speech server did not start" test -S "$XDG_RUNTIME_DIR/speechd.sock"
"$python" "$here/screenreader.py" "$work/orca.log" "$HOME/orca" >"$work/orca.out" 2>&1 &
pids+=($!)
touch "$work/orca.log"
started=$SECONDS
until speech | grep -q .; do
    ((SECONDS < started + desktop_wait)) ||
        fail "Orca did not start in $((SECONDS - started)) s: $(tail -n 5 "$work/orca.out") $(tail -n 5 "$work/orca.log")"
    sleep 0.1
done

# Tab until the keyboard is on the object named NAME: each press waits for
# the keyboard to have moved, so none is lost on a busy machine.
tab_to() {
    local name=$1 before now
    for _ in $(seq 20); do
        now=$("$python" "$here/atspi.py" focused || true)
        grep -qF -- "|$name|" <<<"$now" && return 0
        before=$now
        xdotool key Tab
        local started=$SECONDS
        until now=$("$python" "$here/atspi.py" focused || true) && [[ -n $now && $now != "$before" ]]; do
            ((SECONDS < started + desktop_wait)) || fail "the keyboard did not leave '$before' with Tab"
            sleep 0.1
        done
    done
    fail "Tab never reached '$name'; the keyboard is on '$now'"
}

# The register as a blind teacher hears it: the window, the pupils' table
# row by row, each chart in words.
hear_register() {
    wait_said "Registro di Vortalmo"
    wait_said "tabella con 1 riga 5 colonne"
    # On the table Orca names it; an arrow key reads the row, as it would
    # each row of a class.
    xdotool key Right
    wait_said "Giulia"
    # The row, a cell at a time: account, names, games, best, last played.
    local row
    row=$(speech | sed -n '/tabella con 1 riga 5 colonne/,$p' | tr '\n' ' ')
    [[ $row == *" $(id -un). Giulia. 2. 2. "[0-9][0-9]/* ]] || fail "the pupil's row was said as '$row'"
    tab_to "Risposte esatte per partita"
    # The games' days, whichever they were (a run may pass midnight).
    wait_said ": risposte esatte da 1 a 2, nell'ultima 2."
    speech | grep -qE "2 partite dal [0-9]{2}/[0-9]{2}/[0-9]{4} al [0-9]{2}/[0-9]{2}/[0-9]{4}: risposte esatte da 1 a 2, nell'ultima 2\." ||
        fail "the chart of games was said as '$(speech | grep -F "partite dal" | tail -n 1)'"
    tab_to "Errori per tipo"
    wait_said "segno 1, prodotto 1,"
    finish
}

trace="$work/trace"
if [[ $mode == registro ]]; then
    export XDG_STATE_HOME=$work/state
    mine=$XDG_STATE_HOME/vortalmo
    mkdir -p "$mine"
    referee=$(dirname "$program")/../lib/games/vortalmo/vortalmo-referee
    "$python" "$here/refereeclient.py" - spawn-kinds "$referee" "$mine" "$mine/registro.sqlite" Giulia segno prodotto esatta \
        >/dev/null || fail "the first of Giulia's games was not played"
    "$python" "$here/refereeclient.py" - spawn-kinds "$referee" "$mine" "$mine/registro.sqlite" Giulia esatta esatta \
        >/dev/null || fail "the second of Giulia's games was not played"
    "$program" --registro >"$trace" 2>"$work/stderr" &
elif [[ $mode == tempo ]]; then
    command -v faketime >/dev/null || { echo "FAIL: faketime is missing" >&2; exit 1; }
    # The sanitizers' runtime need not come first among the preloaded libraries.
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
        faketime -f '+0 x30' "$program" >"$trace" 2>"$work/stderr" &
else
    "$program" >"$trace" 2>"$work/stderr" &
fi
app=$!
pids+=($app)

# Waits until atspi.py WHAT prints a line matching the extended regular
# expression PATTERN.
wait_atspi() {
    local what=$1 pattern=$2 found="" started=$SECONDS
    while ((SECONDS < started + desktop_wait)); do
        found=$("$python" "$here/atspi.py" "$what" || true)
        grep -qE -- "$pattern" <<<"$found" && return 0
        sleep 0.2
    done
    fail "$what: '$found' does not match '$pattern' after $((SECONDS - started)) s"
}
# Waits until Orca has said TEXT at least COUNT times, as a pupil listens
# before pressing the next key.
said() {
    speech | grep -cF -- "$1" || true
}
wait_said() {
    local text=$1 count=${2:-1} started=$SECONDS
    while ((SECONDS < started + desktop_wait)); do
        (($(said "$text") >= count)) && return 0
        sleep 0.1
    done
    fail "Orca did not say '$text' ($count times) in $((SECONDS - started)) s"
}
# Orca's own record of the keys it has been handed and has dealt with, one
# line each: "PROCESS ATSPI_KEY_RELEASED_EVENT: 'Alt_L'" when the game has
# handed it a key, "CONSUME ATSPI_KEY_PRESSED_EVENT: 'KP_Home'" when Orca has
# run the command of one of its own keys.
handled() {
    grep -acF -- "^^^^^ $1 " "$work/orca.log" || true
}
wait_handled() {
    local event=$1 count=$2 started=$SECONDS
    while ((SECONDS < started + desktop_wait)); do
        (($(handled "$event") >= count)) && return 0
        sleep 0.05
    done
    fail "Orca did not deal with $event ($count times) in $((SECONDS - started)) s"
}
# Presses KEY, one of Orca's own, and waits until Orca has done what it
# stands for.
orca_key() {
    local done
    done=$(handled "CONSUME ATSPI_KEY_PRESSED_EVENT: '$2'")
    xdotool key "$1"
    wait_handled "CONSUME ATSPI_KEY_PRESSED_EVENT: '$2'" $((done + 1))
}
# Waits until Orca has said one more question, and checks it is the one asked.
wait_question() {
    asked=$((asked + 1))
    wait_said "Quanto fa " "$asked"
    local said
    said=$(speech | grep -F "Quanto fa " | tail -n 1)
    [[ $said == *"$(spoken_question)"* ]] || fail "Orca said '$said' for '$(spoken_question)'"
    local base
    base=$(last_caption lblNum1)
    if ((base < 0)); then
        # The base is one number, (-7)^2, never -(7^2).
        negatives=$((negatives + 1))
        [[ $said == *"Quanto fa meno ${base#-} tra parentesi elevato alla "* ]] || fail "negative base said as '$said'"
    fi
}
negatives=0
# Types TEXT where the keyboard is, and waits until it is there.
type_in() {
    xdotool type --delay 60 -- "$1"
    wait_atspi typed "^$(quoted "$1")\$"
}
boxes() {
    grep -c "^box " "$trace" || true
}
# The question as it is said: "Quanto fa meno 3 elevato alla 5?"
spoken_question() {
    local base exponent
    base=$(last_caption lblNum1)
    exponent=$(last_caption lblNum2)
    ((base < 0)) && base="meno ${base#-} tra parentesi"
    echo "Quanto fa $base elevato alla $exponent?"
}
quoted() {
    sed 's/[][\.*^$?+(){}|]/\\&/g' <<<"$1"
}

# The time-out: one right answer, the record box, the last minute, then the
# goodbye says the end and the final counters, and the record is stored.
play_to_the_end() {
    wait_atspi focused "^text\|$(quoted "$(spoken_question)")\|"
    asked=0
    wait_question
    type_in "$(($(last_caption lblNum1) ** $(last_caption lblNum2)))"
    xdotool key Return
    wait_for "^caption lblScore2 1\$"
    wait_said "Risposte esatte 1, errate 0, totali 1"
    xdotool key Return
    close_record_box wait_said "È record! Prima di te non c'era un record."
    # These come on the game's clock, thirty times as fast: about half a
    # minute of real time.
    wait_said "Attenzione, manca un minuto. Risposte esatte 1, errate 0, totali 1"
    wait_said "Tempo scaduto. Risposte esatte 1, errate 0, totali 1. Ciao a presto."
    wait_for "^box Data [0-9/]* Ciao a presto. Ore 0\$"
    # The date said as words, not slash by slash: the box's own date (the
    # game's clock runs fast, and may pass midnight before the test's).
    local shown
    shown=$(grep -oP '^box Data \K[0-9]{2}/[0-9]{2}/[0-9]{4}' "$trace" | tail -n 1)
    wait_said "Data $(LC_ALL=it_IT.UTF-8 date -d "${shown:6:4}-${shown:3:2}-${shown:0:2}" +'%-d %B %Y')"
    speech | grep -qF "Ore 0" && fail "the goodbye was heard with its hour count"
    xdotool key Return
    wait_for '^box Vortalmo Ok ho registrato il tuo record, C A M P I O N E"$'
    wait_said "Ok, ho registrato il tuo record, campione!"
    speech | grep -qF "C A M P I O N E" && fail "the record's box was heard spelled out"
    xdotool key Return
    wait_ended "the program did not end after the time-out"
    local status=0
    wait "$app" || status=$?
    ((status == 0)) || fail "the program ended with status $status"
    [[ $(xxd -p "$records/dasmino.txt") == 310d0a ]] || fail "score file: $(xxd -p "$records/dasmino.txt")"
    finish
}

# The speech kept if asked for; the sanitizers' reports.
finish() {
    if [[ -n ${VORTALMO_ORCA_SPEECH:-} ]]; then
        speech >"$VORTALMO_ORCA_SPEECH"
    fi
    if grep -E 'Sanitizer|runtime error:' "$work/stderr"; then
        fail "the sanitizers reported an error"
    fi
    echo "1 passed, 0 failed"
    exit 0
}

[[ $mode == registro ]] && hear_register

wait_for "^input Vortalmo Come ti chiami"
prompt=$(wait_active Vortalmo)
wait_said "Come ti chiami"
type_in "Anna"
xdotool key Return
wait_for "^box Vortalmo  Anna vediamo se sei un vero campione  \$"
welcome=$(wait_active Vortalmo "$prompt")
wait_said "Anna vediamo se sei un vero campione"
xdotool key Return
wait_for "^caption lblNum2 "
main=$(wait_active Vortalmo "$welcome")
# The record, after the first question.
if [[ $mode == partita ]]; then
    wait_said "Il record è di Luca con 1 punto."
else
    wait_said "Non c'è ancora un record."
fi
[[ $mode == tempo ]] && play_to_the_end

# Every label is static text named by what it shows; nothing is a bare filler.
wait_atspi focused "^text\|"
surface=$("$python" "$here/atspi.py" labels)
(($(grep -c '^label|' <<<"$surface") == 21)) || fail "not 21 labels on the surface: $surface"
grep -q '^filler|' <<<"$surface" && fail "a bare filler on the surface: $surface"
for shown in "Tempo restante" "Risposte esatte" "Risposte errate" "Risposte totali" "Il record  è di" "Anna" \
    "$(last_caption lblNum1)" "$(last_caption lblNum2)"; do
    grep -qF "label|$shown|" <<<"$surface" || fail "no label named '$shown': $surface"
done

# Four questions: right, wrong, right, right. Each new question is the name
# of the answer box when it takes the keyboard; each verdict, with the
# counters, the description of "Nuovo calcolo" when that takes it.
right=0
wrong=0
asked=0 # questions said so far
records_in_sight=0
for answer in 1 2 3 4; do
    wait_for "^caption lblNum2 " "$answer"
    if [[ $(last_caption lblScore) == 2 ]]; then
        # Over Luca's record of 1, a question posed at a score of 2 says
        # "E' record", and whose record fell.
        close_record_box wait_said "È record! Hai battuto il record di Luca con 1 punto."
    fi
    wait_atspi focused "^text\|$(quoted "$(spoken_question)")\|"
    ((answer == 3)) || wait_question
    value=$(($(last_caption lblNum1) ** $(last_caption lblNum2)))
    if ((answer == 2)); then
        typed=$((value + 1))
        wrong=$((wrong + 1))
    else
        typed=$value
        right=$((right + 1))
    fi
    if ((answer == 3)); then
        # A quick pupil: the answer and its Enter as soon as the keyboard is
        # in the box, before the floor; the one Enter is enough, and the
        # question and the verdict are both heard.
        seen=$(date +%s%N)
        xdotool type --delay 1 -- "$typed"
        xdotool key Return
        echo "the quick answer typed $((($(date +%s%N) - seen) / 1000000)) ms after the keyboard reached the box"
        wait_question
    else
        type_in "$typed"
        xdotool key Return
    fi
    wait_for "^caption lblScore2 $answer\$"
    message=$(last_caption lblMessage)
    [[ $message =~ [!?.]$ ]] || message="$message."
    verdict="$message Risposte esatte $right, errate $wrong, totali $answer"
    wait_atspi focused "^push button\|Nuovo calcolo\|$(quoted "$verdict")\$"
    wait_said "$verdict"
    if ((answer == 2)); then
        # T: the time left and the counters, said wherever the keyboard is.
        xdotool key t
        wait_atspi notification "^notification\|Tempo restante 1[34] minuti( e [0-9]+ second[io])?\. Risposte esatte 1, errate 1, totali 2\|"
        wait_said "Risposte esatte 1, errate 1, totali 2" 2
        wait_atspi focused "^push button\|Nuovo calcolo\|"
        # R: all the screen shows, the verdict with the right value, the
        # record with its holder.
        right_value=$(last_caption lblMessage)
        right_value=${right_value#Sbagliato!! }
        ((right_value < 0)) && right_value="meno ${right_value#-}"
        xdotool key r
        wait_atspi notification "^notification\|$(quoted "$(spoken_question)") Ultima risposta sbagliata: il risultato giusto era $right_value\. Risposte esatte 1, errate 1, totali 2\. Tempo restante 1[34] minuti( e [0-9]+ second[io])?\. Il record è di Luca con 1 punto\.\|"
        wait_said "Ultima risposta sbagliata: il risultato giusto era $right_value."
        [[ $(speech | grep -F "Ultima risposta" | tail -n 1) == *"Il record è di Luca con 1 punto." ]] \
            || fail "R was not said to the end: $(speech | grep -F "Ultima risposta" | tail -n 1)"
        asked=$((asked + 1)) # R says the question too
        wait_atspi focused "^push button\|Nuovo calcolo\|"
    fi
    # Enter, or its access key: Alt+N must leave the keyboard in the box too.
    if ((answer >= 3)); then
        xdotool key alt+n
    elif ((answer == 1)); then
        # Back to the answered box, Enter there: the next question comes with
        # no move of the keyboard, and is said all the same, once.
        xdotool key Tab
        wait_atspi focused "^text\|$(quoted "$(spoken_question)")\|"
        wait_question
        questions=$(speech | grep -cF "Quanto fa " || true)
        xdotool key Return
        wait_for "^caption lblNum2 " 2
        wait_said "notifica $(spoken_question)"
        # A second saying would come from what the game did on Enter, before
        # it takes the next key: once Orca has said the time left asked for
        # with T, anything said about the question has been said.
        times=$(said "Tempo restante")
        xdotool key T
        wait_said "Tempo restante" $((times + 1))
        (($(speech | grep -cF "Quanto fa ") == questions + 1)) || fail "the question was not said exactly once"
    else
        xdotool key Return
    fi
done
wait_for "^caption lblNum2 " 5
wait_atspi focused "^text\|$(quoted "$(spoken_question)")\|"
wait_question
xdotool key T
wait_atspi notification "^notification\|Tempo restante .*totali 4\|"
wait_said "Risposte esatte 3, errate 1, totali 4" 2

# Until a negative base comes, wrong answers: its wording is checked as it
# is said (one in three questions has one).
posed=5
for _ in $(seq 25); do
    ((negatives > 0)) && break
    type_in "$(($(last_caption lblNum1) ** $(last_caption lblNum2) + 1))"
    xdotool key Return
    wrong=$((wrong + 1))
    wait_for "^caption lblScore1 $wrong\$"
    wait_atspi focused "^push button\|Nuovo calcolo\|"
    xdotool key Return
    posed=$((posed + 1))
    wait_for "^caption lblNum2 " "$posed"
    wait_atspi focused "^text\|$(quoted "$(spoken_question)")\|"
    wait_question
done
((negatives > 0)) || fail "no negative base in 25 questions"

# Alt+X, then No with Alt+N: the keyboard is back in the answer box, and a
# digit typed goes there.
for round in 1 2 3 4 5; do
    before=$(boxes)
    xdotool key alt+x
    wait_for "^box Uscire dal programma Vuoi veramente lasciarmi  ?" "$round"
    wait_active "Uscire dal programma" >/dev/null
    wait_said "Vuoi veramente lasciarmi" "$round"
    xdotool key alt+n
    wait_keyboard_in "$main" "No with Alt+N"
    wait_atspi focused "^text\|$(quoted "$(spoken_question)")\|"
    # Back in the box, the question is said again.
    wait_question
    (($(boxes) == before + 1)) || fail "a box too many after Alt+N"
done
type_in "7"
xdotool key BackSpace
wait_atspi typed "^\$"
# Alt pressed and released on its own still opens the menu bar; Escape
# leaves it for the answer box. With a screen reader, Qt hands each key to it
# and back to the window only when it answers: an Alt press handed back after
# the release has opened the menu bar closes it again, and a key typed just
# before, handed back between the press and the release, cancels it. So Alt
# goes down once Orca has dealt with every key before it, and up once Orca
# has dealt with its press (and the game has answered once more since); the
# menu bar is looked at once Orca has dealt with the release, when it is
# open or not for good. For a moment after a box or an Alt chord the game
# itself takes the keyboard back from the menu bar (a late Alt of the chord's
# must not leave it there): then Alt is pressed again, until the menu bar
# stays open.
wait_handled "PROCESS ATSPI_KEY_RELEASED_EVENT: 'BackSpace'" 1
menu=""
menu_entries=$(speech | wc -l)
started=$SECONDS
tries=0
until [[ $menu == menu* ]]; do
    ((SECONDS < started + desktop_wait)) || fail "Alt on its own did not open the menu bar in $tries tries, $((SECONDS - started)) s: '$menu'"
    tries=$((tries + 1))
    presses=$(handled "PROCESS ATSPI_KEY_PRESSED_EVENT: 'Alt_L'")
    releases=$(handled "PROCESS ATSPI_KEY_RELEASED_EVENT: 'Alt_L'")
    xdotool keydown alt
    wait_handled "PROCESS ATSPI_KEY_PRESSED_EVENT: 'Alt_L'" $((presses + 1))
    "$python" "$here/atspi.py" focused >/dev/null || true
    xdotool keyup alt
    wait_handled "PROCESS ATSPI_KEY_RELEASED_EVENT: 'Alt_L'" $((releases + 1))
    menu=$("$python" "$here/atspi.py" focused || true)
done
# "Where am I" on the menu bar, once Orca has said the entry there: the
# entry and its place among the three.
entry=$(cut -d'|' -f2 <<<"$menu")
entry_said() { speech | tail -n +$((menu_entries + 1)) | grep -qF -- "$entry"; }
wait_until "Orca did not say the menu entry '$entry'" entry_said
orca_key KP_Enter Return # Orca calls it Return
wait_said "1 di 3."
presented=$(said "Inserisci il risultato")
xdotool key Escape
wait_atspi focused "^text\|$(quoted "$(spoken_question)")\|"
wait_said "Inserisci il risultato" $((presented + 1))

# Orca's flat review, line by line from the top of the window down, reaches
# every label with its text: the clock, the counters, the names, the record.
# Each key once Orca has done the one before.
reviewed=$(speech | wc -l)
orca_key KP_Up KP_Up
for _ in 1 2 3 4 5; do orca_key KP_Home KP_Home; done
for _ in $(seq 16); do orca_key KP_Prior KP_Page_Up; done
review=$(speech | tail -n +$((reviewed + 1)))
for label in "Tempo restante" "Esponente" "Base" "Risposte esatte Risposte errate Risposte totali" "Sfidante" "Anna" \
    "Il record  è di" "con punti" "Luca" "00:"; do
    grep -qF -- "$label" <<<"$review" || fail "flat review did not reach '$label': $review"
done
# The counters' values, in the lines under their titles.
counters=$(grep -A 3 -F "Risposte esatte Risposte errate Risposte totali" <<<"$review")
for value in "$(last_caption lblScore)" "$(last_caption lblScore1)" "$(last_caption lblScore2)"; do
    grep -qw -- "$value" <<<"$(tail -n +2 <<<"$counters")" || fail "flat review did not reach the counter $value: $counters"
done
grep -a "is not showing and visible" "$work/orca.log" | grep -F "[label |" \
    && fail "Orca takes labels for not showing"

# Exit with Yes: the record is stored, and said.
xdotool key alt+x
wait_for "^box Uscire dal programma Vuoi veramente lasciarmi  ?" 6
wait_active "Uscire dal programma" >/dev/null
wait_said "Vuoi veramente lasciarmi" 6
xdotool key shift+Tab
wait_said "Sì"
xdotool key Return
wait_for '^box Vortalmo Ok ho registrato il tuo record, C A M P I O N E"$'
wait_active Vortalmo "$main" >/dev/null
# Heard without the spelled-out letters and the stray quote.
wait_said "Ok, ho registrato il tuo record, campione!"
speech | grep -qF "C A M P I O N E" && fail "the record's box was heard spelled out"
xdotool key Return
wait_ended "the program did not end after Exit"
status=0
wait "$app" || status=$?
((status == 0)) || fail "the program ended with status $status"
[[ $(xxd -p "$records/dasmino.txt") == 330d0a ]] || fail "score file: $(xxd -p "$records/dasmino.txt")"
finish
