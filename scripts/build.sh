#!/usr/bin/env bash
# Installs what is missing and builds everything (engine, builder, tests, benchmarks) into build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$root/build.log" 2>&1 || {
    cat "$root/build.log"; exit 1; }
cmake --build "$root/build" -j2
