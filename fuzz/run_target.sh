#!/usr/bin/env bash
# Runs one fuzz target: first over its seed corpus, then for SECONDS on a working corpus that
# starts from the seeds (new inputs go there, never into the repository).
#   fuzz/run_target.sh BINARY SEED_DIR WORK_DIR SECONDS
# Prints one line: the target, its executions and its findings. Exit status 1 on a finding; the
# input that found it is kept in WORK_DIR/findings/.
set -uo pipefail
binary=$1 seeds=$2 work=$3 seconds=$4
name=$(basename "$binary")
mkdir -p "$work/corpus" "$work/findings"
log="$work/last-run.log"
"$binary" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/findings/" "$work/corpus" "$seeds" > "$log" 2>&1
status=$?
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
findings=$(find "$work/findings" -type f | wc -l)
printf '%-22s %12s executions in %ss, %s finding(s)\n' "$name" "${runs:-?}" "$seconds" "$findings"
if [ "$status" != 0 ]; then
    grep -E "ERROR|SUMMARY|runtime error|Test unit written" "$log" | head -20
    exit 1
fi
