#!/usr/bin/env bash
# Starts the backend stand-in and the scale simulator where they are built, then the
# program against them. Without a display the program runs on a virtual one (Xvfb).
set -euo pipefail
build=$(cd "$1" && pwd); shift
state="${KELMOR_STATE_DIR:-$HOME/.local/share/kelmor-dev}"
mkdir -p "$state"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$state/runtime"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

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
    "$build/kelmor-scale-sim" --link "$scale" >"$state/scale-sim.log" 2>&1 &
    pids+=($!)
    export KELMOR_EXTRA_SERIAL_PORTS="$scale${KELMOR_EXTRA_SERIAL_PORTS:+:$KELMOR_EXTRA_SERIAL_PORTS}"
    echo "run: scale simulator on $scale (log: $state/scale-sim.log)"
fi

# KELMOR_TEST_CAMERA=1: the test camera (tools/test-camera) stands in for a camera.
if [ "${KELMOR_TEST_CAMERA:-0}" = 1 ] && [ -d "$build/gst-plugins" ]; then
    export GST_PLUGIN_PATH="$build/gst-plugins${GST_PLUGIN_PATH:+:$GST_PLUGIN_PATH}"
    echo "run: test camera from $build/gst-plugins"
fi

"$build/kelmor" "$@"
