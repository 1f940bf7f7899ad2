#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# Boots a real systemd as init of a private PID and mount namespace, for
# tests of the units on machines where systemd is not PID 1 (a container, a
# build machine). Sourced by the tests that need it, or run by hand.
#
# Inside the namespace /usr, /etc and /var are overlays whose changes live in
# a tmpfs of the test (so an install, new users and a record directory never
# reach the machine), and /tmp, /var/tmp and /run are fresh tmpfs mounted
# before systemd starts: its boot-time clean-up would otherwise empty the
# machine's /tmp. systemd starts only the test's own target, which wants the
# units named, not every installed service.
#
#   ns_boot SCRATCH SETUP UNIT...   runs the shell code SETUP inside (it
#                                   still sees the machine's /tmp, and
#                                   writes to the overlays), then boots;
#                                   sets ns_pid (systemd's pid)
#   ns_run CMD...                   runs CMD inside
#   ns_as ACCOUNT CMD...            runs CMD inside as the ordinary user
#                                   ACCOUNT, with nothing of root's
#                                   environment
#   ns_stop                         powers the namespace off
#
# By hand (root), the same three steps:
#   tests/systemd-ns.sh start SCRATCH UNIT...   prints systemd's pid
#   tests/systemd-ns.sh run PID CMD...
#   tests/systemd-ns.sh stop PID

ns_pid=

ns_boot() {
    local scratch=$1 setup=$2
    shift 2
    mkdir -p "$scratch"
    unshare --fork --pid --mount --propagation private --mount-proc /bin/bash -c '
        set -e
        scratch=$1 setup=$2 wants=$3
        mkdir -p "$scratch/layers"
        mount -t tmpfs vortalmo-layers "$scratch/layers"
        for dir in usr etc var; do
            mkdir "$scratch/layers/$dir" "$scratch/layers/$dir.work"
            mount -t overlay overlay \
                -o "lowerdir=/$dir,upperdir=$scratch/layers/$dir,workdir=$scratch/layers/$dir.work" "/$dir"
        done
        mount -t tmpfs tmpfs /var/tmp
        mount -t tmpfs tmpfs /run
        # Before /tmp is hidden: a package to install may lie there.
        eval "$setup"
        mount -t tmpfs tmpfs /tmp
        mkdir -p /run/systemd/system
        printf "[Unit]\nDescription=Vortalmo test\nRequires=sysinit.target\nAfter=sysinit.target\nWants=%s\nAllowIsolate=yes\n" \
            "$wants" >/run/systemd/system/vortalmo-test.target
        exec /lib/systemd/systemd --system --unit=vortalmo-test.target --log-target=kmsg
    ' ns-boot "$scratch" "$setup" "$*" >"$scratch/boot.log" 2>&1 &
    local unshare_pid=$! state
    for _ in $(seq 150); do
        ns_pid=$(ps -o pid= --ppid "$unshare_pid" 2>/dev/null | head -n 1 | tr -d ' ')
        if [ -n "$ns_pid" ] && [ "$(cat "/proc/$ns_pid/comm" 2>/dev/null)" = systemd ]; then
            state=$(nsenter -t "$ns_pid" -m -p systemctl is-system-running 2>/dev/null || true)
            case $state in running | degraded) return 0 ;; esac
        fi
        kill -0 "$unshare_pid" 2>/dev/null || break
        sleep 0.2
    done
    echo "systemd did not come up in the namespace:" >&2
    cat "$scratch/boot.log" >&2
    return 1
}

ns_run() {
    nsenter -t "$ns_pid" -m -p "$@"
}

ns_as() {
    local account=$1
    shift
    ns_run setpriv --reuid="$account" --regid="$account" --init-groups --reset-env -- "$@"
}

ns_stop() {
    [ -n "$ns_pid" ] || return 0
    ns_run systemctl poweroff >/dev/null 2>&1 || true
    for _ in $(seq 50); do
        kill -0 "$ns_pid" 2>/dev/null || { ns_pid=; return 0; }
        sleep 0.2
    done
    kill -9 "$ns_pid" 2>/dev/null || true
    ns_pid=
}

# Run rather than sourced: the steps above as commands.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    case "${1:-}" in
    start) shift && ns_boot "$1" "" "${@:2}" && echo "$ns_pid" ;;
    run) ns_pid=$2 && shift 2 && ns_run "$@" ;;
    stop) ns_pid=$2 && ns_stop ;;
    *) sed -n 26,29p "$0" >&2 && exit 2 ;;
    esac
fi
