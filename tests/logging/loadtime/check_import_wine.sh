#!/usr/bin/env bash
# Under Wine, tamborels-setup.exe imports TavrelLib10.dll when it loads: the import names exactly
# TavrelInsert and TavrelFinalize, the DLL exports both, the program does not start without the DLL
# beside it, and starts with it. A DLL that lacks one of the two functions does not stop it here:
# Wine starts the program anyway and fails only the call, so that case is checked on Linux alone, by
# check_binding.sh.
set -u
program=${1:?program} library=${2:?library} objdump=${3:?objdump} wine_run=${4:?wine-run.sh}
command -v wine >/dev/null || { echo "SKIP: wine is not installed"; exit 77; }
# The copy lies in a scratch folder inside the build folder: wine-run.sh takes the prefix, the lock
# and the lasting wineserver of the build whose program it starts.
build=$(dirname "$(dirname "$(realpath "$program")")")
work=$(mktemp -d "$build/loadtime.XXXXXX")
runner= started=
# Ends only what this script started, by process id: the program, then the run that waits for it.
cleanup() {
  [[ -n $started ]] && kill "$started" 2>/dev/null
  [[ -n $runner ]] && wait "$runner" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cp "$program" "$work/tamborels-setup.exe"
failures=0

report() {
  if [[ $1 == ok ]]; then echo "ok: $2"; else echo "FAILED: $2"; failures=$((failures + 1)); fi
}

# The functions that `$1` imports from the DLL `$2`, one a line, sorted.
imports_from() {
  "$objdump" -p "$1" | awk -v dll="$2" '
    tolower($0) ~ "dll name: " tolower(dll) "$" { inside = 1; next }
    inside && /^[[:space:]]*$/ { exit }
    inside && !/vma:/ { print $NF }' | sort
}

# The names that the DLL `$1` exports, one a line, sorted.
exports_of() {
  "$objdump" -p "$1" | awk '
    /\[Ordinal\/Name Pointer\] Table/ { inside = 1; next }
    inside && /^[[:space:]]*$/ { exit }
    inside { print $NF }' | sort
}

# The process of the run that Wine made for the copy: it names itself by the program's path.
program_process() {
  local pid first
  for pid in $(pgrep -P "$runner"); do
    first=$({ tr '\0' '\n' <"/proc/$pid/cmdline"; } 2>/dev/null | head -n 1)
    [[ $first == *tamborels-setup.exe ]] && { echo "$pid"; return; }
  done
}

# Starts the copy under Wine without a display and sets `outcome`: "running" when it still runs three
# seconds after its process appeared (it is then ended), else "ended <exit status>". Started, the
# program waits for its user, display or not, and never ends by itself.
run_copy() {
  env -u DISPLAY -u WAYLAND_DISPLAY "$wine_run" "$work/tamborels-setup.exe" >/dev/null 2>&1 &
  runner=$!
  # As long as the run takes to begin: another test's program may hold the build's prefix meanwhile.
  while kill -0 "$runner" 2>/dev/null && [[ -z $started ]]; do
    started=$(program_process)
    sleep 0.1
  done
  outcome=
  if [[ -n $started ]]; then
    for _ in $(seq 30); do
      kill -0 "$started" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$started" 2>/dev/null && outcome=running && kill "$started"
  fi
  local status=0
  wait "$runner" || status=$?
  runner= started=
  [[ -n $outcome ]] || outcome="ended $status"
}

expected=$'TavrelFinalize\nTavrelInsert'
imported=$(imports_from "$program" TavrelLib10.dll)
[[ $imported == "$expected" ]] && report ok "the program imports exactly TavrelFinalize and TavrelInsert from TavrelLib10.dll" \
  || report failed "the program's import from TavrelLib10.dll: [${imported//$'\n'/ }]"
exported=$(exports_of "$library")
[[ $exported == "$expected" ]] && report ok "TavrelLib10.dll exports exactly those two" \
  || report failed "TavrelLib10.dll exports: [${exported//$'\n'/ }]"

# Without the DLL, Wine's loader ends the process before any of its code runs, with
# STATUS_DLL_NOT_FOUND (0xC0000135), whose low byte is the exit status.
run_copy
[[ $outcome == "ended $((0xC0000135 & 0xFF))" ]] && report ok "without TavrelLib10.dll beside it the program does not start" \
  || report failed "without TavrelLib10.dll beside it the program was $outcome, not ended by the loader's DLL_NOT_FOUND"

# With the DLL beside it, the program is past loading and waits in its message loop.
cp "$library" "$work/TavrelLib10.dll"
run_copy
[[ $outcome == running ]] && report ok "with TavrelLib10.dll beside it the program starts and runs" \
  || report failed "with TavrelLib10.dll beside it the program $outcome"
exit $failures
