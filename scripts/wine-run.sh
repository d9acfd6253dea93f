#!/usr/bin/env bash
# Runs a Windows program of a build folder under Wine (scripts/wine-env.sh), with the test drives
# (D:, E:, Q:, S:, T:) mapped to scratch folders of this run. Exits 77 (skipped) when Wine is not installed.
set -euo pipefail
source "$(dirname "$(realpath "$0")")/wine-env.sh"

program=$(realpath "$1")
shift
command -v wine >/dev/null || { echo "SKIP: wine is not installed"; exit 77; }
wine_open_prefix "$(dirname "$(dirname "$program")")"

scratch=$(mktemp -d)
# The server goes with the run: a program that loads user32 starts Wine's desktop process in this
# run's display (none, for most tests), and a later program with windows, on a display of its own,
# would wait for ever on that desktop.
cleanup() {
  wineserver -k </dev/null >/dev/null 2>&1 9>&- || true
  wine_unmap_drives
  rm -rf "$scratch"
}
trap cleanup EXIT
for letter in d e q s t; do wine_map_drive "$letter" "$scratch/$letter"; done

status=0
wine "$program" "$@" </dev/null 9>&- || status=$?
exit "$status"
