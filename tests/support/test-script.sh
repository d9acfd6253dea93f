# The shell side of every test script (sourced): its arguments, the tools it needs, a scratch folder
# with the clean-up steps that go with it, and fail.

# expect_arguments <count> <usage> "$@": ends with 2, saying the usage, unless exactly <count> arguments came.
expect_arguments() {
  local count=$1 usage=$2
  shift 2
  if [[ $# -ne $count ]]; then
    echo "usage: $0 $usage" >&2
    exit 2
  fi
}

# need_tools <tool>...: ends with 77, which CTest counts as skipped, when one of them is not installed.
need_tools() {
  local tool
  for tool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
}

# on_exit <command>: runs the command when the script ends, however it ends; the last one registered
# runs first.
exit_steps=()
on_exit() {
  exit_steps+=("$1")
}
run_exit_steps() {
  local i
  for ((i = ${#exit_steps[@]} - 1; i >= 0; i--)); do eval "${exit_steps[i]}"; done
}
trap run_exit_steps EXIT

# make_scratch: $work, a fresh folder, removed when the script ends, after every step registered later.
make_scratch() {
  work=$(mktemp -d)
  on_exit 'rm -rf "$work"'
}

# fail <message>: says why on standard error, with what the script's describe_failure adds if it has
# one, and ends with 1.
fail() {
  echo "FAIL: $*" >&2
  if declare -F describe_failure >/dev/null; then describe_failure >&2; fi
  exit 1
}
