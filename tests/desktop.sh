# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# For the tests that play the real program on an X server of their own, with
# openbox, as a pupil's desktop has: a window manager activates the windows,
# and only an active window takes its access keys. Set work to a scratch
# directory before sourcing it; the program's trace and standard error go to
# files named $work/trace* and $work/stderr*, and its pid to app.
#   fail MESSAGE                 says what failed, shows the traces, exits 1
#                                (a script may define its own after sourcing)
#   start_desktop WIDTHxHEIGHT   an X server on a free display, and openbox;
#                                exports DISPLAY
#   wait_for PATTERN [COUNT]     until $trace holds COUNT lines matching
#   wait_active TITLE [NOT_ID]   until a window titled TITLE, other than the
#                                window NOT_ID, has the keyboard; prints its id
#   wait_keyboard_in ID WHAT     until the window ID has the keyboard again
#   wait_ended WHAT              until the program $app has ended
#   wait_picture WINDOW FILE CHECK
#                                takes pictures of WINDOW into FILE until the
#                                function CHECK accepts one; CHECK sets
#                                picture_problem to say what it missed
# Each wait ends as soon as what it waits for is there, and gives up only
# after desktop_wait seconds (120 unless set before): a ceiling reached only
# when something is wrong, however busy the machine.
#   last_caption NAME            the last caption the game gave NAME
#   close_record_box [COMMAND...]
#                                waits for the next "E' record" box over the
#                                window $main, runs COMMAND with the count of
#                                such boxes so far (records_in_sight), closes
#                                it with Enter and waits for the keyboard to
#                                come back to the game window $main

desktop_pids=()
app=""
desktop_wait=${desktop_wait:-120}

fail() {
    echo "FAIL: $*" >&2
    echo "--- trace ---" >&2
    cat "$work"/trace* >&2 || true
    echo "--- standard error ---" >&2
    cat "$work"/stderr* >&2 || true
    program_stacks >&2
    exit 1
}

# Where each thread of the program is, should it still run: a program that
# never shows what a test waits for says here what it is doing instead.
program_stacks() {
    [[ -n $app ]] && kill -0 "$app" 2>/dev/null && command -v gdb >/dev/null || return 0
    echo "--- the program's threads ---"
    timeout 60 gdb -batch -nx -p "$app" -ex "thread apply all bt 25" 2>&1 | grep -E '^(Thread|#)' | head -n 200
}

# On the way out: the program, the desktop, the scratch directory.
desktop_cleanup() {
    [[ -n $app ]] && kill "$app" 2>/dev/null || true
    stop_desktop
    rm -rf "$work"
}
trap desktop_cleanup EXIT

start_desktop() {
    command -v openbox >/dev/null || fail "openbox is missing (scripts/setup installs it)"
    unset QT_QPA_PLATFORM
    start_server "$1" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    start_window_manager || fail "openbox did not start: $(cat "$work/openbox.log")"
}

# The server picks a free display itself and tells its number when it is
# ready: tests running at once never share one. Ready means a client can
# talk to it. -noreset: by default the server starts over when its last
# client leaves, and a client connecting meanwhile (openbox, right after
# the xdpyinfo that checked the server) is refused.
start_server() {
    local number="$work/display" deadline=$((SECONDS + desktop_wait))
    : >"$number"
    Xvfb -displayfd 3 -noreset -screen 0 "$1x24" -nolisten tcp 3>"$number" >"$work/xvfb.log" 2>&1 &
    desktop_pids+=($!)
    until [[ -s $number ]]; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
    export DISPLAY=":$(head -n 1 "$number")"
    until xdpyinfo >/dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# Managing windows: it has said so on the root window, and is still there.
# Its reasons for giving a window the keyboard or not go to its log, which a
# failure shows.
start_window_manager() {
    local deadline=$((SECONDS + desktop_wait))
    openbox --debug-focus >"$work/openbox.log" 2>&1 &
    desktop_pids+=($!)
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        ((SECONDS < deadline)) && kill -0 "${desktop_pids[-1]}" 2>/dev/null || return 1
        sleep 0.1
    done
}

# Each process is waited for, so that the next test never meets a server
# still on its way out.
stop_desktop() {
    local pid
    for pid in "${desktop_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${desktop_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    desktop_pids=()
}

wait_for() {
    local pattern=$1 count=${2:-1} started=$SECONDS found
    local deadline=$((started + desktop_wait))
    while ((SECONDS < deadline)); do
        found=$(grep -c -- "$pattern" "$trace" 2>/dev/null) || true
        ((${found:-0} >= count)) && return 0
        sleep 0.1
    done
    fail "no '$pattern' (x$count) on screen after $((SECONDS - started)) s"
}

wait_active() {
    local title=$1 before=${2:-none} id started=$SECONDS
    local deadline=$((started + desktop_wait))
    while ((SECONDS < deadline)); do
        id=$(xdotool getactivewindow 2>/dev/null || true)
        if [[ -n $id && $id != "$before" && $(xdotool getwindowname "$id" 2>/dev/null) == "$title" ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.05
    done
    fail "'$title' (other than window $before) never took the keyboard in $((SECONDS - started)) s ($(desktop_state))"
}

wait_keyboard_in() {
    local window=$1 what=$2 started=$SECONDS
    local deadline=$((started + desktop_wait))
    while ((SECONDS < deadline)); do
        [[ $(xdotool getactivewindow 2>/dev/null) == "$window" ]] && return 0
        sleep 0.05
    done
    fail "$what: window $window did not take the keyboard back in $((SECONDS - started)) s ($(desktop_state))"
}

# Where the keyboard is, whether the program and openbox still run, and why
# openbox gave the keyboard where it did.
desktop_state() {
    local wm=running program=running
    kill -0 "${desktop_pids[-1]}" 2>/dev/null || wm=gone
    [[ -n $app ]] && ! kill -0 "$app" 2>/dev/null && program=gone
    echo "active $(xdotool getactivewindow 2>&1), keyboard in $(xdotool getwindowfocus 2>&1), program $program;" \
        "windows managed: $(xprop -root _NET_CLIENT_LIST 2>&1); windows: $(xwininfo -root -children 2>&1 | grep -v 'has no name');" \
        "openbox $wm: $(tail -n 40 "$work/openbox.log" 2>/dev/null)"
}

wait_ended() {
    local started=$SECONDS
    local deadline=$((started + desktop_wait))
    while kill -0 "$app" 2>/dev/null; do
        ((SECONDS < deadline)) || fail "$1: the program was still running after $((SECONDS - started)) s"
        sleep 0.1
    done
}

# A window is drawn some time after it takes the keyboard, the more so on a
# busy machine: its picture is taken again until it shows what is checked.
picture_problem=""
wait_picture() {
    local window=$1 file=$2 check=$3 started=$SECONDS
    local deadline=$((started + desktop_wait))
    while ((SECONDS < deadline)); do
        picture_problem="no picture of window $window"
        if import -window "$window" "$file" 2>/dev/null && "$check" "$file"; then
            return 0
        fi
        sleep 0.2
    done
    fail "the window's picture after $((SECONDS - started)) s: $picture_problem"
}

last_caption() {
    grep "^caption $1 " "$trace" | tail -n 1 | cut -d' ' -f3-
}

records_in_sight=0
close_record_box() {
    records_in_sight=$((records_in_sight + 1))
    wait_for "^box Vortalmo E' record\$" "$records_in_sight"
    wait_active Vortalmo "$main" >/dev/null
    if (($#)); then
        "$@" "$records_in_sight"
    fi
    xdotool key Return
    wait_keyboard_in "$main" "after the 'E' record' box"
}
