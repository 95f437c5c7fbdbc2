#!/usr/bin/env bash
# Starts the backend stand-in and the scale simulator where they are built, then the
# program against them. Without a display the program runs on a virtual one (Xvfb).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build=$(cd "$1" && pwd); shift
state="${KELMOR_STATE_DIR:-$HOME/.local/share/kelmor-dev}"
mkdir -p "$state"

# The remembered password and the session token go to the Secret Service of the session bus.
# Without a session bus the program would get none (and the bus library would start a bus of
# its own that outlives the program): run on a private bus with a keyring of our own instead.
if [ -z "${KELMOR_RUN_PRIVATE_BUS:-}" ] && [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] \
   && ! { [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -S "$XDG_RUNTIME_DIR/bus" ]; }; then
    echo "run: no session bus found; starting a private one with a gnome-keyring of its own"
    echo "run: (keyring files in $state/keyring, empty password: for trying the program only)"
    KELMOR_RUN_PRIVATE_BUS=1 exec bash "$here/with-keyring.sh" "$state/keyring" bash "$0" "$build" "$@"
fi
if [ -n "${KELMOR_RUN_PRIVATE_BUS:-}" ]; then
    echo "run: read the keyring with: DBUS_SESSION_BUS_ADDRESS='$DBUS_SESSION_BUS_ADDRESS' secret-tool lookup server Kelmor user login/password"
fi
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$state/runtime"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    display=":${KELMOR_XVFB_DISPLAY:-99}"
    echo "run: no display found; starting the program on the virtual display $display (Xvfb, 1280x720)."
    echo "run: take a screenshot with: DISPLAY=$display import -window root /tmp/kelmor.png"
    Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >"$state/xvfb.log" 2>&1 &
    pids+=($!)
    export DISPLAY=$display
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

port="${KELMOR_BACKEND_PORT:-8001}"
if [ -x "$build/kelmor-backend" ]; then
    "$build/kelmor-backend" --port "$port" --data "$state/backend.sqlite" >"$state/backend.log" 2>&1 &
    pids+=($!)
    export KELMOR_API_BASE_URL="http://127.0.0.1:$port/v1"
    echo "run: backend stand-in on $KELMOR_API_BASE_URL (log: $state/backend.log)"
fi

scale="${KELMOR_SCALE_PATH:-/tmp/kelmor-scale}"
if [ -x "$build/kelmor-scale-sim" ]; then
    # The simulator is steered through a named pipe (a background job's own input is
    # /dev/null). Held open for reading and writing, so it never reads an end of input when a
    # writer goes.
    control="$state/scale-sim.in"
    rm -f "$control" && mkfifo "$control"
    exec 3<>"$control"
    "$build/kelmor-scale-sim" --link "$scale" <&3 >"$state/scale-sim.log" 2>&1 &
    pids+=($!)
    exec 3>&-
    export KELMOR_EXTRA_SERIAL_PORTS="$scale${KELMOR_EXTRA_SERIAL_PORTS:+:$KELMOR_EXTRA_SERIAL_PORTS}"
    echo "run: scale simulator on $scale (log: $state/scale-sim.log)"
    echo "run: steer the scale with: echo 'weight steady:1.234@60' > $control   (or unplug, replug, rate N)"
fi

# KELMOR_TEST_CAMERA=1: the test camera (tools/test-camera) stands in for a camera.
if [ "${KELMOR_TEST_CAMERA:-0}" = 1 ] && [ -d "$build/gst-plugins" ]; then
    export GST_PLUGIN_PATH="$build/gst-plugins${GST_PLUGIN_PATH:+:$GST_PLUGIN_PATH}"
    echo "run: test camera from $build/gst-plugins"
fi

# In the background, so that a signal to this script ends the program and everything above.
"$build/kelmor" "$@" &
app=$!
pids+=("$app")
status=0
wait "$app" || status=$?
exit "$status"
