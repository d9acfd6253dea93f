#!/usr/bin/env bash
# Configures and builds quietly, as `make run` does: one line for the configuration, CMake's own
# line for each target it finishes, and every warning; the whole output stays in <build>/build.log,
# and its end is shown when a step fails.
# Usage: build-quietly.sh <build folder> <target> [cmake option...]
set -euo pipefail
build=$1
target=$2
shift 2
mkdir -p "$build"
log=$build/build.log

failed() {
  echo "The build failed; the end of $log:" >&2
  tail -n 40 "$log" >&2
  exit 1
}

echo "Configuring $build (the whole output goes to $log)"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" >"$log" 2>&1 || failed
if ! cmake --build "$build" -j2 --target "$target" 2>&1 | tee -a "$log" |
  { grep --line-buffered -E '\] Built target |warning:' || true; }; then
  failed
fi
