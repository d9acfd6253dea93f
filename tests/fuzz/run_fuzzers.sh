#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each for a bounded time through CTest:
# TAMBORELS_FUZZ_SECONDS each (18 unless set; `make fuzz` gives them longer).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build-fuzz
seconds=${TAMBORELS_FUZZ_SECONDS:-18}

# Only the platform libraries and the targets are built; the rest of the tree is configured, not compiled.
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DTAMBORELS_FUZZ=ON -DBUILD_TESTING=OFF -DTAMBORELS_FUZZ_SECONDS="$seconds"
cmake --build "$build" --target fuzz_targets -j 2
# -V shows each run's line with its count of executions; the libFuzzer log itself only on failure.
ctest --test-dir "$build" -R '^Fuzz\.' -j 2 -V --output-on-failure
