#!/usr/bin/env bash
# Runs a Windows program of a build folder under Wine: the build's own prefix (made and warmed once),
# one wineserver that stays up between programs, and the test drives (D:, E:, Q:, S:, T:) as links in
# the prefix's dosdevices to scratch folders of this run. One run at a time per build folder: the
# drives are the prefix's. Exits 77 (skipped) when Wine is not installed.
set -euo pipefail

program=$(realpath "$1")
shift
command -v wine >/dev/null || { echo "SKIP: wine is not installed"; exit 77; }

build=$(dirname "$(dirname "$program")")
export WINEPREFIX=$build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exec 9>"$build/wine-prefix.lock"
flock 9

if [[ ! -f $WINEPREFIX/.tamborels-ready ]]; then
  # Every stream on /dev/null: the prefix's first process leaves a helper that would keep a pipe open.
  wineboot -i </dev/null >/dev/null 2>&1 9>&-
  # A crash must end the program, never wait in a dialog.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1 9>&-
  touch "$WINEPREFIX/.tamborels-ready"
fi
# A server that stays: without it each start costs seconds. The services it starts with the first
# program inherit that program's descriptors, and would hold a pipe of the caller or our lock: a
# program of our own with every stream on /dev/null, and the lock closed, starts them.
wineserver -p </dev/null >/dev/null 2>&1 9>&- || true
wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true

scratch=$(mktemp -d)
letters=(d e q s t)
cleanup() {
  for letter in "${letters[@]}"; do rm -f "$WINEPREFIX/dosdevices/$letter:"; done
  rm -rf "$scratch"
}
trap cleanup EXIT
for letter in "${letters[@]}"; do
  mkdir -p "$scratch/$letter"
  ln -sfn "$scratch/$letter" "$WINEPREFIX/dosdevices/$letter:"
done

status=0
wine "$program" "$@" </dev/null 9>&- || status=$?
exit "$status"
