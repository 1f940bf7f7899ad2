#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# Plays the real program under its own X server with the keyboard, as a
# pupil would: a name, a few answers, Exit with a new record; then checks the
# record files' bytes, starts the program again and checks that the record,
# its holder and the window's colours are on screen.
#   endtoend.sh PROGRAM RECORD_DIR
set -euo pipefail

program=$1
records=$2
work=$(mktemp -d)
rm -rf "$records"

here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop.sh"
start_desktop 1024x768

# "ò" has no key on the server's keyboard. Give it one before typing:
# otherwise xdotool maps one for a moment while it types, and the game may
# read the key after the map has changed back, and lose the letter.
xmodmap -e "keycode 253 = ograve Ograve" || fail "xmodmap could not map ò"

trace=""

start() {
    trace="$work/trace$1"
    "$program" >"$trace" 2>"$work/stderr$1" &
    app=$!
    wait_for "^input Vortalmo Come ti chiami"
    local prompt
    prompt=$(wait_active Vortalmo)
    xdotool type --delay 40 "$2"
    xdotool key Return
    wait_for "^box Vortalmo  $2 vediamo se sei un vero campione  \$"
    local welcome
    welcome=$(wait_active Vortalmo "$prompt")
    xdotool key Return
    wait_for "^caption lblNum2 "
    main=$(wait_active Vortalmo "$welcome")
}

# First game: three right answers, one wrong, then Exit and Yes.
start 1 "Niccolò"
grep -q "^caption lblpunti \$" "$trace" || fail "a first start shows an empty record"
records_in_sight=0
for answer in 1 2 3 4; do
    wait_for "^caption lblNum2 " "$answer"
    # With no record yet, the questions posed at a score of 1 say "E' record".
    if [[ $(last_caption lblScore) == 1 ]]; then
        close_record_box
        [[ $(xdotool getactivewindow) == "$main" ]] || fail "the game window did not take the keyboard back"
    fi
    base=$(last_caption lblNum1)
    exponent=$(last_caption lblNum2)
    value=$((base ** exponent))
    ((answer == 4)) && value=$((value + 1))
    xdotool type --delay 40 -- "$value"
    xdotool key Return
    wait_for "^caption lblScore2 $answer\$"
    xdotool key Return
done
[[ $(last_caption lblScore) == 3 && $(last_caption lblScore1) == 1 ]] || fail "counters are not 3 right, 1 wrong"
(($(grep -c "^box Vortalmo E' record" "$trace") == records_in_sight)) || fail "'E' record' came at the wrong questions"
[[ $(last_caption lblMessage) == "" ]] || fail "the feedback was not emptied"

# Tab from the answer box passes the hidden Command1 and reaches Exit.
xdotool key Tab Tab Return
wait_for "^box Uscire dal programma Vuoi veramente lasciarmi  ?"
wait_active "Uscire dal programma" >/dev/null
# No is the default: move to Yes first.
xdotool key shift+Tab Return
wait_for '^box Vortalmo Ok ho registrato il tuo record, C A M P I O N E"$'
wait_active Vortalmo "$main" >/dev/null
xdotool key Return
wait_ended "the program did not end after Exit"
status=0
wait "$app" || status=$?
app=""
((status == 0)) || fail "the program ended with status $status"

[[ $(xxd -p "$records/dasmino.txt") == 330d0a ]] || fail "score file: $(xxd -p "$records/dasmino.txt")"
[[ $(xxd -p "$records/ndasmino.txt") == 4e6963636f6cf20d0a ]] || fail "holder file: $(xxd -p "$records/ndasmino.txt")"

# Second start: the record and its holder are on screen.
start 2 "Bruno"
grep -qx 'caption lblpunti 3\\r\\n' "$trace" || fail "the record is not shown"
grep -qx 'caption lblnome Niccolò\\r\\n' "$trace" || fail "the holder is not shown"

# The window's colours where only a correct layout paints them.
share() { # share of the area X Y W H of the picture FILE painted in COLOUR
    convert "$1" -crop "$4x$5+$2+$(($3 + top))" +repage \
        -fill white -opaque "$6" -fill black +opaque white -format '%[fx:mean]' info:
}
check_colour() {
    local file=$1 what=$2 minimum=$3
    shift 3
    local got
    got=$(share "$file" "$@")
    awk -v g="$got" -v m="$minimum" 'BEGIN { exit !(g >= m) }' || { picture_problem="$what: only $got of it is $5"; return 1; }
}
coloured() {
    top=$(($(identify -format %h "$1") - 617)) # the menu bar above the client area
    check_colour "$1" "the answer box" 0.6 532 44 153 72 "#00FFFF" &&
        check_colour "$1" "the base label" 0.2 290 66 19 75 "#00FFFF" &&
        check_colour "$1" "the equals sign" 0.1 416 32 41 97 "#FF0000" &&
        check_colour "$1" "the clock" 0.03 18 82 125 37 "#FFFF00"
}
wait_picture "$main" "$work/window.png" coloured

# Alt+X asks; No is the default answer, and the game goes on.
xdotool key alt+x
wait_for "^box Uscire dal programma Vuoi veramente lasciarmi  ?"
wait_active "Uscire dal programma" >/dev/null
xdotool key Return
wait_keyboard_in "$main" "No ended the program"
# The clock goes on: two more ticks after the box, as a second each is the
# clock's own pace (one tick might have been due from before).
ticks=$(grep -c '^caption lblconto ' "$trace")
started=$SECONDS
until (($(grep -c '^caption lblconto ' "$trace") >= ticks + 2)); do
    kill -0 "$app" 2>/dev/null || fail "No ended the program"
    ((SECONDS < started + desktop_wait)) || fail "the clock stopped after No: no two ticks in $((SECONDS - started)) s"
    sleep 0.1
done
kill -0 "$app" 2>/dev/null || fail "No ended the program"

kill "$app"
wait "$app" 2>/dev/null || true
app=""

# A quick pupil with the real referee: the answer and Enter typed at once
# after the question, then at once the second Enter. The one Enter brings
# the verdict, once the floor has passed, and the second the next question:
# nothing lost, nothing counted twice.
export VORTALMO_E2E_PACED=1
start 3 "Lesta"
shown=$(date +%s%N)
value=$(($(last_caption lblNum1) ** $(last_caption lblNum2)))
xdotool type --delay 1 -- "$value"
xdotool key --delay 1 Return Return
typed=$(date +%s%N)
echo "the answer and both Enters typed $(((typed - shown) / 1000000)) ms after the question was seen"
wait_for "^caption lblNum2 " 2
[[ $(last_caption lblScore) == 1 && $(last_caption lblScore2) == 1 ]] ||
    fail "the quick answer was not counted once: right $(last_caption lblScore), in all $(last_caption lblScore2)"
(($(grep -c "^caption lblScore2 " "$trace") == 1)) || fail "the total was shown $(grep -c "^caption lblScore2 " "$trace") times"
kill "$app"
wait "$app" 2>/dev/null || true
app=""
unset VORTALMO_E2E_PACED

# A build with the sanitizers reports here.
if grep -E 'Sanitizer|runtime error:' "$work"/stderr*; then
    fail "the sanitizers reported an error"
fi
echo "1 passed, 0 failed"
