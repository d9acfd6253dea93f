#!/usr/bin/env bash
# GUI test of the Windows program's keys under Wine and an Xvfb server of its own: Enter presses the
# focused button (Exit Installation, which has the focus first), Esc in the "Confirm" question answers
# No and the main window stays, and after the box the button has the focus again, so that Space asks
# once more, and Enter on Yes ends the program. Exits 77 (skipped) when Wine, Xvfb or xdotool is missing.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/../support/test-script.sh"
source "$here/../../scripts/x-session.sh"
source "$here/../../scripts/wine-env.sh"

expect_arguments 1 "<build folder of the Windows program>" "$@"
need_tools wine Xvfb xdotool

build=$(realpath "$1")
make_scratch
started=()
on_exit wine_unmap_drives
on_exit stop_started
describe_failure() { describe_session "${running:-}"; }

# Presses `$2` in the window `$1` once it has the keyboard focus.
press() {
  xdotool windowfocus --sync "$1"
  sleep 0.3
  xdotool key "$2"
}

start_private_xvfb "$work" || fail "Xvfb did not start"
wine_open_prefix "$build"
mkdir -p "$work/S/setup/bin" "$work/D/Mervadex/Library/Tamborels"
cp "$build/bin/tamborels-setup.exe" "$build/bin/TavrelLib10.dll" "$work/S/setup/"
wine_map_drive d "$work/D"
wine_map_drive s "$work/S"

wine 'S:\setup\tamborels-setup.exe' </dev/null >"$work/wine.log" 2>&1 9>&- &
running=$!
started+=("$running")
main=$(window_named "Tamborels v2") || fail "the main window did not appear"

press "$main" Return
box=$(window_named "Confirm") || fail "Enter on Exit Installation asked nothing"
press "$box" Escape
for _ in $(seq 30); do
  xdotool search --onlyvisible --name '^Confirm$' >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name '^Confirm$' >/dev/null 2>&1 && fail "Esc left the question open"
kill -0 "$running" 2>/dev/null || fail "Esc in the question ended the program"
xdotool search --onlyvisible --name '^Tamborels v2$' >/dev/null || fail "Esc in the question closed the main window"

press "$main" space
box=$(window_named "Confirm") || fail "after the question, Space on Exit Installation asked nothing"
press "$box" Return
for _ in $(seq 50); do
  kill -0 "$running" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$running" 2>/dev/null && fail "Enter on Yes did not end the program"
echo "PASS"
