#!/bin/sh
# Plants each fault of faults.txt alone and runs the tests named for it: `tests/mutants/run.sh [id or pattern ...]`.
# MUTANT_SLOTS (4) copies of the tree build and test at once, each with MUTANT_BUILD_JOBS (2) compilers
# and MUTANT_TEST_JOBS (3) tests; MUTANT_TEST_TIMEOUT (300 s) bounds one fault's tests. The table goes
# to build/mutants/results.md, each fault's build and test output to build/mutants/logs/.
set -eu
exec python3 -B "$(dirname "$0")/mutants.py" "$@"
