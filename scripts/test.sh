#!/usr/bin/env bash
# Runs all tests: host unit tests, engine tests under Wine and the end-to-end tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
cd "$root/build"
ctest -j2 --output-on-failure --timeout 1500 "$@"
