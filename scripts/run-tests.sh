#!/usr/bin/env bash
# Runs ctest in a private session bus with an unlocked keyring, so credential-store tests
# have a Secret Service; nothing of the developer's own session is touched.
set -euo pipefail
build=$1; shift
jobs=$(nproc 2>/dev/null || echo 4)
export KELMOR_TEST_JOBS=$jobs
exec dbus-run-session -- bash -c '
    printf "" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
    cd "$0" && ctest --output-on-failure --parallel "$KELMOR_TEST_JOBS" "$@"
' "$build" "$@"
