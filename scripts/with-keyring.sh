#!/usr/bin/env bash
# with-keyring.sh DIR COMMAND [ARGS...]
# Runs COMMAND on a private session bus with a gnome-keyring Secret Service of its own, its
# files kept in DIR (created when missing). The keyring's password is empty and it is unlocked
# at once: it is for tests and for trying the program, never for real secrets. The bus and the
# keyring end with COMMAND, also when this script is stopped by a signal; COMMAND's exit status
# is returned.
set -euo pipefail
dir=$1; shift
mkdir -p "$dir/data" "$dir/run"
chmod 700 "$dir" "$dir/run"
dir=$(cd "$dir" && pwd)

bus= keyring= child=
cleanup() {
    for p in $child $keyring $bus; do kill "$p" 2>/dev/null || true; done
    for p in $child $keyring $bus; do wait "$p" 2>/dev/null || true; done
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

address="$dir/run/bus-address"
rm -f "$address"
# (It cannot raise its file limit when not run as a system service; that is harmless.)
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$address" 2>"$dir/bus.log" &
bus=$!
for _ in $(seq 100); do [ -s "$address" ] && break; sleep 0.05; done
[ -s "$address" ] || { echo "with-keyring: the session bus did not start (see $dir/bus.log)" >&2; exit 1; }
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$address")
export DBUS_SESSION_BUS_ADDRESS

# The newline matters: an empty password on standard input creates no keyring at all.
echo | XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir/run" \
    gnome-keyring-daemon --foreground --unlock --components=secrets >"$dir/daemon.log" 2>&1 &
keyring=$!
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
    sleep 0.05
done

# In the background, so that a signal to this script reaches the trap at once; the command
# keeps this script's standard input.
"$@" <&0 &
child=$!
status=0
wait "$child" || status=$?
child=
exit "$status"
