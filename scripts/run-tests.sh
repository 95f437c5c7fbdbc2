#!/usr/bin/env bash
# Runs ctest on a private session bus with a fresh, unlocked keyring (scripts/with-keyring.sh),
# so credential-store tests have a real Secret Service; nothing of the developer's own session
# or keyring is touched.
set -euo pipefail
build=$(cd "$1" && pwd); shift
here="$(cd "$(dirname "$0")" && pwd)"
jobs=$(nproc 2>/dev/null || echo 4)
keyring="$build/test-keyring"
rm -rf "$keyring"
cd "$build"
exec bash "$here/with-keyring.sh" "$keyring" ctest --output-on-failure --parallel "$jobs" "$@"
