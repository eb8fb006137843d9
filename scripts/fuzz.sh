#!/usr/bin/env bash
# Builds the fuzz targets and runs each of them for SECONDS (default 60) over its seed corpus,
# printing executions and findings per target.
#   bash scripts/fuzz.sh [SECONDS] [TARGET ...]
# Findings (the inputs that crashed or tripped a sanitizer) stay in build/fuzz-runs/<target>/findings.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
bash "$root/scripts/build.sh" > /dev/null
if [ ! -d "$root/build/fuzz" ]; then
    echo "fuzz: clang is not installed, so no fuzz targets were built" >&2
    exit 1
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=($(sed -n 's/^set(FUZZ_TARGETS \(.*\))$/\1/p' "$root/fuzz/targets.cmake"))
fi
failed=0
for target in "${targets[@]}"; do
    "$root/fuzz/run_target.sh" "$root/build/fuzz/fuzz_$target" "$root/fuzz/corpus/$target" \
        "$root/build/fuzz-runs/$target" "$seconds" || failed=1
done
exit $failed
