#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# Starts the real program enlarged by a scale factor under its own X server,
# past the name prompt and the welcome, takes a picture of the game window
# and checks that the backdrop is drawn at the screen's resolution, not
# blown up from the small picture: in a stretch of detailed backdrop with no
# control on it, a picture blown up to twice its size is made of uniform
# 2 x 2 blocks, a sharp one almost never is.
#   scaleshot.sh PROGRAM SCALE [SAVE.png]
# With SAVE.png the window's picture is kept there (SCALE 1 gives a picture
# to compare two builds with).
set -euo pipefail

program=$1
scale=$2
save=${3:-}
work=$(mktemp -d)

here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop.sh"
start_desktop 1920x1440
unset QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING
trace="$work/trace"

QT_SCALE_FACTOR=$scale "$program" >"$trace" 2>"$work/stderr" &
app=$!
wait_for "^input Vortalmo "
prompt=$(wait_active Vortalmo)
xdotool type --delay 40 "Ada"
xdotool key Return
wait_for "^box Vortalmo  Ada "
welcome=$(wait_active Vortalmo "$prompt")
xdotool key Return
wait_for "^caption lblNum2 "
main=$(wait_active Vortalmo "$welcome")
# The client area is 817 x 617 points at the bottom of the window, under the
# menu bar; a point is SCALE pixels. The astronaut, between the counters and
# Exit, is 120 x 100 points of detail: a window not drawn yet is all one
# colour there, and is pictured again.
expected_width=$(awk -v s="$scale" 'BEGIN { printf "%d", 817 * s + 0.5 }')
client_height=$(awk -v s="$scale" 'BEGIN { printf "%d", 617 * s + 0.5 }')
drawn() {
    local width height colours
    width=$(identify -format %w "$1") height=$(identify -format %h "$1")
    ((width == expected_width)) || { picture_problem="the window is $width pixels wide, not $expected_width"; return 1; }
    top=$((height - client_height))
    convert "$1" -crop "$((120 * scale))x$((100 * scale))+$((660 * scale))+$((250 * scale + top))" +repage \
        -depth 8 "$work/crop.ppm"
    colours=$(identify -format %k "$work/crop.ppm")
    ((colours > 16)) || { picture_problem="the backdrop is not drawn: $colours colours where the astronaut is"; return 1; }
}
wait_picture "$main" "$work/window.png" drawn
[[ -z $save ]] || cp "$work/window.png" "$save"

# In a stretch of detailed backdrop, a picture blown up to twice its size is
# made of uniform 2 x 2 blocks, a sharp one almost never is.
if awk -v s="$scale" 'BEGIN { exit !(s >= 2) }'; then
    uniform=$(convert "$work/crop.ppm" txt:- | awk '
        NR > 1 {
            split($1, at, /[,:]/)
            key = int(at[1] / 2) "," int(at[2] / 2)
            colour = $3
            if (!(key in first)) { first[key] = colour; blocks++ }
            else if (first[key] != colour) odd[key] = 1
        }
        END { printf "%.3f", (blocks - length(odd)) / blocks }')
    echo "scaleshot: at scale $scale, $uniform of the 2 x 2 blocks of the backdrop are uniform"
    awk -v u="$uniform" 'BEGIN { exit !(u < 0.5) }' || fail "the backdrop is blown up: $uniform of its 2 x 2 blocks are uniform"
fi

kill "$app"
wait "$app" 2>/dev/null || true
app=""
if grep -E 'Sanitizer|runtime error:' "$work/stderr"; then
    fail "the sanitizers reported an error"
fi
echo "scaleshot: OK"
