#!/usr/bin/env bash
# Checks that every C and C++ source of the project is formatted as .clang-format says.
#   bash scripts/check_format.sh          lists the files that differ (exit 1 when any does)
#   bash scripts/check_format.sh --fix    formats them in place
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if ! command -v clang-format > /dev/null; then
    echo "check_format: clang-format is not installed" >&2
    exit 1
fi
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
status=0
for file in "${files[@]}"; do
    if ! clang-format --dry-run --Werror "$file" > /dev/null 2>&1; then
        echo "not formatted: $file (bash scripts/check_format.sh --fix)"
        status=1
    fi
done
[ $status = 0 ] && echo "all ${#files[@]} sources formatted"
exit $status
