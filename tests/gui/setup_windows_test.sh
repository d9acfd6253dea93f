#!/usr/bin/env bash
# GUI test of the setup's windows on the FLTK driver, under an Xvfb server of its own: the main
# window's title, place and keys, the exit question (button, close request, Esc, Enter, accelerators),
# Enter on whichever button has the focus,
# Next ending the program, and the progress window refusing to close. Screenshots go to <shots>.
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../support/test-script.sh"
source "$(dirname "$(realpath "$0")")/../../scripts/x-session.sh"

expect_arguments 4 "<tamborels-setup> <progress_window_view> <send_close_request> <screenshot folder>" "$@"
need_tools Xvfb xdotool import

program=$1 view=$2 close_request=$3 shots=$4
mkdir -p "$shots"
# In sanitizer builds: what the font library keeps is not ours to free.
export LSAN_OPTIONS="suppressions=$(dirname "$(realpath "$0")")/toolkit-leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
make_scratch
drive=$work/D
started=()
on_exit stop_started

# A server of our own on a free display, whatever DISPLAY says: the test moves the pointer and
# the focus.
start_private_xvfb "$work" || exit 1
mkdir -p "$drive/Mervadex/Library/Tamborels"
export TAMBORELS_DRIVE_D=$drive

# Succeeds when no visible window is titled exactly $1 after a moment for the events to settle.
no_window_named() {
  sleep 0.5
  [[ -z $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true) ]]
}

# Waits up to 10 s for process $1 to end; fails unless it ended with the exit code $2
# (6: cancelled by the user; 1: no archives).
ends_with_code() {
  for _ in $(seq 100); do
    if ! kill -0 "$1" 2>/dev/null; then
      local status=0
      wait "$1" || status=$?
      [[ $status -eq $2 ]] || echo "exit code $status, expected $2" >&2
      [[ $status -eq $2 ]]
      return
    fi
    sleep 0.1
  done
  return 1
}

still_running() { sleep 0.5; kill -0 "$1" 2>/dev/null; }

click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

start_setup() {
  "$program" &
  setup=$!
  started+=("$setup")
  main=$(window_named "Tamborels v2") || fail "the main window did not appear"
}

# 1. Title, place, Esc, and the exit button answered No by Esc, then Yes by Enter.
start_setup
[[ $(xdotool getwindowname "$main") == "Tamborels v2" ]] || fail "the main window's title"
geometry=$(xdotool getwindowgeometry "$main")
grep -q "Geometry: 406x174" <<<"$geometry" || fail "the main window's size: $geometry"
grep -q "Position: 309,297" <<<"$geometry" || fail "the main window is not centred: $geometry"
sleep 0.3
import -window "$main" "$shots/main-window.png"

xdotool key Escape
no_window_named "Confirm" || fail "Esc asked the exit question"
window_named "Tamborels v2" >/dev/null || fail "Esc closed the main window"

click "$main" 84 140
box=$(window_named "Confirm") || fail "Exit Installation asked nothing"
sleep 0.3
import -window "$box" "$shots/confirm-exit.png"
xdotool key Escape
no_window_named "Confirm" || fail "Esc did not answer the exit question"
still_running "$setup" || fail "Esc in the exit question ended the program"

click "$main" 84 140
window_named "Confirm" >/dev/null || fail "the second Exit Installation asked nothing"
xdotool key Return
ends_with_code "$setup" 6 || fail "Exit Installation, then Enter (Yes), did not end the program as cancelled"

# 2. Enter presses the focused button, as Space does: the main window opens with the focus on
#    "Exit Installation"; in the question Tab takes the focus to "&No", and Enter presses it.
start_setup
sleep 0.3
xdotool key Return
window_named "Confirm" >/dev/null || fail "Enter on the focused Exit Installation asked nothing"
xdotool key Tab Return
no_window_named "Confirm" || fail "Enter on the focused No did not answer the exit question"
still_running "$setup" || fail "Enter on the focused No ended the program"
xdotool key Tab Return
window_named "Tamborels V2 Setup" >/dev/null || fail "Enter on the focused Next >> started nothing"
xdotool key Return
ends_with_code "$setup" 1 || fail "Next >> by Enter did not end the program with no archives"

# 3. The close request asks the same question: N (the "&No" accelerator) keeps the window, Y ends.
start_setup
"$close_request" "$main"
window_named "Confirm" >/dev/null || fail "the close request asked nothing"
xdotool key n
no_window_named "Confirm" || fail "N did not answer the exit question"
still_running "$setup" || fail "No to the close request ended the program"
"$close_request" "$main"
window_named "Confirm" >/dev/null || fail "the second close request asked nothing"
xdotool key y
ends_with_code "$setup" 6 || fail "Yes to the close request did not end the program as cancelled"

# 4. Next >> asks no question: the run starts, finds no archive beside the program, says so,
#    and the program ends once the message is closed.
start_setup
click "$main" 324 140
message=$(window_named "Tamborels V2 Setup") || fail "Next >> showed no message"
import -window "$message" "$shots/no-target-message.png"
xdotool key Return
ends_with_code "$setup" 1 || fail "Next >> did not end the program with no archives"

# 5. The progress window, ticking, refuses a close request with the wait message.
"$view" &
viewer=$!
started+=("$viewer")
progress=$(window_named "VELNO Tamborels v2") || fail "the progress window did not appear"
grep -q "Geometry: 320x154" <<<"$(xdotool getwindowgeometry "$progress")" || fail "the progress window's size"
sleep 3.5
import -window "$progress" "$shots/progress-window.png"
"$close_request" "$progress"
wait_box=$(window_named "Tamborels V2 Setup") || fail "the close request on the progress window showed nothing"
sleep 0.3
import -window "$wait_box" "$shots/wait-message.png"
xdotool key space
no_window_named "Tamborels V2 Setup" || fail "Space did not press OK"
window_named "VELNO Tamborels v2" >/dev/null || fail "the progress window closed"
still_running "$viewer" || fail "the progress window's program ended"

echo "PASS: screenshots in $shots"
