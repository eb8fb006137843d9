#!/usr/bin/env bash
# The main job: installs what is missing, builds everything, builds the example installer from
# examples/ and runs it under Wine (on $DISPLAY when there is one, else headless).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
python3 "$root/scripts/run_example.py" --build "$root/build"
