#!/usr/bin/env bash
# GUI test of one whole installation through the real windows under an Xvfb server of its own: Next >>,
# each message confirmed with Return, then the disk checked file by file; then a pack refused before
# anything is touched, with its one message. Exits 77 (skipped) when Xvfb,
# xdotool or tar is missing.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/../support/test-script.sh"
source "$here/../../scripts/x-session.sh"
source "$here/sample-installation.sh"

expect_arguments 1 "<tamborels-setup>" "$@"
need_tools Xvfb xdotool tar import compare

program=$1
export LSAN_OPTIONS="suppressions=$here/toolkit-leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
make_scratch
started=()
on_exit stop_started
describe_failure() { describe_session "${running:-}"; }

start_private_xvfb "$work" || fail "Xvfb did not start"

# The setup folder, in a path with blanks: the program, its library, bin/tar and one pack.
setup="$work/setup files"
mkdir -p "$setup/bin"
cp "$program" "$(dirname "$program")/libTavrelLib10.so" "$setup/"
# A tar that says it runs, then waits until the test lets it go (20 s at most), so that the progress
# window is watched while the run waits for it.
printf '#!/bin/sh\n: >"%s"\nfor _ in $(seq 200); do [ -e "%s" ] && break; sleep 0.1; done\nexec %s "$@"\n' \
  "$work/tar-runs" "$work/tar-may-go" "$(command -v tar)" >"$setup/bin/tar"
chmod +x "$setup/bin/tar"
make_sample_pack "$setup/pack.tar"

# Drive D: with an older installation in the library folder.
drive=$work/D
make_old_installation "$drive"
export TAMBORELS_DRIVE_D=$drive

"$setup/tamborels-setup" &
running=$!
started+=("$running")
main=$(window_named "Tamborels v2") || fail "the main window did not appear"
xdotool mousemove --window "$main" 324 140 click 1
progress=$(window_named "VELNO Tamborels v2") || fail "the progress window did not appear"

# The pack is unpacked in private before anything moves, so tar runs before the first message. The run
# waits for it handling messages once a second: the clip plays on by itself meanwhile, so four pictures
# in a row, 0.15 s apart, differ at least three times.
for _ in $(seq 100); do [[ -e $work/tar-runs ]] && break; sleep 0.1; done
[[ -e $work/tar-runs ]] || fail "the run did not start tar"
[[ -z $(xdotool search --onlyvisible --name "^Tamborels V2 Setup\$" 2>/dev/null || true) ]] ||
  fail "a message came before tar unpacked the pack"
changes=$(picture_changes "$progress" "$work/wait")
[[ $changes -ge 3 ]] || fail "the clip stood still while the run waited for tar ($changes changes in 4)"
: >"$work/tar-may-go"

# Two messages: the backup, then "Installation finished!"; the program ends after the second.
messages=0
# A slow machine (a sanitizer build, a busy CI) may take long between two messages: keep looking
# while the program runs, but never past the deadline.
deadline=$((SECONDS + 90))
while kill -0 "$running" 2>/dev/null; do
  ((SECONDS < deadline)) || fail "the setup program did not end within 90 s ($messages messages confirmed)"
  # A short look each round, so that the end of the program after its last message is seen at once.
  box=$(xdotool search --onlyvisible --name "^Tamborels V2 Setup\$" 2>/dev/null | head -n 1 || true)
  if [[ -z $box ]]; then
    sleep 0.1
    continue
  fi
  [[ -n $(xdotool search --onlyvisible --name "^VELNO Tamborels v2\$" 2>/dev/null || true) ]] ||
    fail "the progress window is not shown behind message $((messages + 1))"
  xdotool key Return
  messages=$((messages + 1))
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "^Tamborels V2 Setup\$" 2>/dev/null | grep -qx "$box" || break
    sleep 0.1
  done
done
wait "$running" || fail "the setup program did not end cleanly"
[[ $messages -eq 2 ]] || fail "$messages messages instead of 2"

expect_sample_installed "$drive" "$setup/pack.tar"

# A pack with an archive cut off, in the attended run: one message, while the progress window stands,
# the drive and the setup folder are as they were, the times of their folders included but the target
# folder's own, and the log says why.
head -c 3000 "$setup/pack.tar" >"$setup/cut.tar"
before=$(drive_listing "$drive")
setup_before=$(drive_listing "$setup")
"$setup/tamborels-setup" "/LOG=$work/refused.txt" &
running=$!
started+=("$running")
main=$(window_named "Tamborels v2") || fail "the main window did not appear the second time"
xdotool mousemove --window "$main" 324 140 click 1
expect_refused_run "$running" "$drive" "$before" "$setup" "$setup_before" "$work/refused.txt" cut.tar
echo "PASS"
