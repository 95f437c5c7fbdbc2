#!/usr/bin/env bash
# Builds the benchmark in an optimised tree of its own and runs it: tools/bench-network/run.sh [requests]
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=build/bench
if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELMOR_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$dir" --parallel 8 --target kelmor-bench-network >/dev/null
QT_QPA_PLATFORM=offscreen XDG_CACHE_HOME="$(mktemp -d)" exec "$dir/kelmor-bench-network" "$@"
