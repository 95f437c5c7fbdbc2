#!/usr/bin/env bash
# with-keyring.sh DIR COMMAND [ARGS...]
# Runs COMMAND on a private session bus with a gnome-keyring Secret Service of its own, its
# files kept in DIR (created when missing). The keyring's password is empty and it is unlocked
# at once: it is for tests and for trying the program, never for real secrets. The bus and the
# keyring end with COMMAND, whose exit status is returned.
set -euo pipefail
dir=$1; shift
mkdir -p "$dir/data" "$dir/run"
chmod 700 "$dir" "$dir/run"
dir=$(cd "$dir" && pwd)
exec dbus-run-session -- bash -c '
    dir=$1; shift
    # The newline matters: an empty password on standard input creates no keyring at all.
    echo | XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir/run" \
        gnome-keyring-daemon --foreground --unlock --components=secrets >"$dir/daemon.log" 2>&1 &
    keyring=$!
    trap "kill $keyring 2>/dev/null || true; wait $keyring 2>/dev/null || true" EXIT
    for _ in $(seq 100); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
            string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
        sleep 0.05
    done
    status=0
    "$@" || status=$?
    exit $status
' with-keyring "$dir" "$@" 2> >(grep -v "Failed to set fd limit" >&2)
