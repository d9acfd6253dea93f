#!/usr/bin/env bash
# The program binds TavrelLib10 when it loads, as a Windows program its DLL imports: without the
# library, or with one that lacks either function, it does not start at all.
set -u
program=${1:?program} library=${2:?library} lacking_finalize=${3:?library} lacking_insert=${4:?library}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/tamborels-setup"
failures=0

# Starts the copy (with no display, so a program that did start would fail differently) and
# expects the dynamic loader to refuse it, naming `$1`.
expect_refused() {
  local case=$1 expected=$2 output status
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$work/tamborels-setup" 2>&1 </dev/null)
  status=$?
  if [[ $status -eq 127 && $output == *"$expected"* ]]; then
    echo "ok: $case: not started ($expected)"
  else
    echo "FAILED: $case: exit $status, output: $output"
    failures=$((failures + 1))
  fi
}

expect_refused "no library beside the program" "libTavrelLib10.so"
cp "$lacking_finalize" "$work/libTavrelLib10.so"
expect_refused "a library without TavrelFinalize" "undefined symbol: TavrelFinalize"
cp "$lacking_insert" "$work/libTavrelLib10.so"
expect_refused "a library without TavrelInsert" "undefined symbol: TavrelInsert"

# And with the real library the loader finds every symbol.
cp "$library" "$work/libTavrelLib10.so"
if unresolved=$(LD_BIND_NOW=1 ldd -r "$work/tamborels-setup" 2>&1 | grep -E "not found|undefined symbol"); then
  echo "FAILED: the real library leaves: $unresolved"
  failures=$((failures + 1))
else
  echo "ok: with the real library every symbol is bound"
fi
exit $failures
