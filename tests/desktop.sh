# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# For the tests that play the real program on an X server of their own, with
# openbox, as a pupil's desktop has: a window manager activates the windows,
# and only an active window takes its access keys. Source it after defining
# fail(); call stop_desktop from the EXIT trap.
#   start_desktop WIDTHxHEIGHT   an X server on a free display, and openbox;
#                                exports DISPLAY
#   wait_for PATTERN [COUNT]     until $trace holds COUNT lines matching
#   wait_active TITLE [NOT_ID]   until a window titled TITLE, other than the
#                                window NOT_ID, has the keyboard; prints its id
#   last_caption NAME            the last caption the game gave NAME

desktop_pids=()

start_desktop() {
    command -v openbox >/dev/null || fail "openbox is missing (scripts/setup installs it)"
    # The server picks a free display itself and tells its number when it is
    # ready: tests running at once never share one.
    local number
    number=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$number" >/dev/null 2>&1 &
    desktop_pids+=($!)
    for _ in $(seq 100); do [[ -s $number ]] && break; sleep 0.1; done
    [[ -s $number ]] || fail "Xvfb did not start"
    export DISPLAY=":$(head -n 1 "$number")"
    rm -f "$number"
    unset QT_QPA_PLATFORM
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    openbox >/dev/null 2>&1 &
    desktop_pids+=($!)
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
}

stop_desktop() {
    local pid
    for pid in "${desktop_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}

wait_for() {
    local pattern=$1 count=${2:-1}
    for _ in $(seq 200); do
        (($(grep -c -- "$pattern" "$trace" || true) >= count)) && return 0
        sleep 0.1
    done
    fail "no '$pattern' (x$count) on screen"
}

wait_active() {
    local title=$1 before=${2:-none} id
    for _ in $(seq 200); do
        id=$(xdotool getactivewindow 2>/dev/null || true)
        if [[ -n $id && $id != "$before" && $(xdotool getwindowname "$id" 2>/dev/null) == "$title" ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.05
    done
    fail "'$title' never took the keyboard"
}

last_caption() {
    grep "^caption $1 " "$trace" | tail -n 1 | cut -d' ' -f3-
}
