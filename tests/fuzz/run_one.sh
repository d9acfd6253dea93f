#!/usr/bin/env bash
# Runs one fuzz target for a bounded time on its committed corpus and prints how many inputs it tried.
# Usage: run_one.sh <fuzzer> <corpus dir> <artifact dir> <seconds> <rss limit MB>
set -euo pipefail
fuzzer=$1 corpus=$2 artifacts=$3 seconds=$4 rss_mb=$5
name=$(basename "$fuzzer")

# New inputs go to a scratch folder listed first (libFuzzer writes into the first folder only),
# so the committed corpus is read, never written.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/new" "$artifacts"
log=$scratch/log

status=0
"$fuzzer" -max_total_time="$seconds" -rss_limit_mb="$rss_mb" -timeout=10 -max_len=4096 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" "$scratch/new" "$corpus" >"$log" 2>&1 || status=$?

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
seeds=$(find "$corpus" -type f | wc -l)
found=$(find "$scratch/new" -type f | wc -l)
if [[ $status -ne 0 || -z $executions ]]; then
  tail -n 80 "$log"
  echo "$name: FAILED (exit $status); the failing input, if any, is in $artifacts/"
  exit 1
fi
echo "$name: $executions executions in $seconds s ($seeds seeds, $found new inputs kept aside)"
