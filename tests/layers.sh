#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# The layers include only what lies below them:
#   app -> runtime -> window, gradebook, connection -> engine -> rules
#   connection -> protocol
#   referee -> protocol, rules
# rules, protocol and the referee are plain C++: no Qt header either.
# Fails on any #include of a layer's header from a layer it must not know.
#   layers.sh SOURCE_DIR
set -euo pipefail
cd "$1"

declare -A allowed=(
    [rules]="rules"
    [protocol]="protocol"
    [referee]="referee protocol rules"
    [engine]="engine rules"
    [connection]="connection engine protocol"
    [window]="window engine"
    [gradebook]="gradebook engine"
    [runtime]="runtime window gradebook connection engine"
    [app]="app runtime"
)
plain=(rules protocol referee)

# The layer of each header, by its file name.
declare -A layer_of
for layer in "${!allowed[@]}"; do
    while IFS= read -r header; do
        layer_of[$(basename "$header")]=$layer
    done < <(find "$layer" -name '*.h')
done

failures=0
for layer in "${!allowed[@]}"; do
    while IFS=: read -r file included; do
        target=${layer_of[$(basename "$included")]:-}
        [[ -z $target ]] && continue
        if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
            echo "FAIL: $file includes $included, from $target/, above $layer/" >&2
            failures=$((failures + 1))
        fi
    done < <(grep -rHo --include='*.h' --include='*.cpp' '^#include "[^"]*"' "$layer" | sed 's/#include "\(.*\)"$/\1/')
done
for layer in "${plain[@]}"; do
    while IFS= read -r line; do
        echo "FAIL: $line: Qt in $layer/, which is plain C++" >&2
        failures=$((failures + 1))
    done < <(grep -rHn --include='*.h' --include='*.cpp' -E '^#include <Q' "$layer" || true)
done
((failures == 0)) || exit 1
echo "layers: OK"
