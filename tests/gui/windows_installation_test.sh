#!/usr/bin/env bash
# GUI test of the Windows program under Wine and an Xvfb server of its own: one whole installation
# through its real Win32 windows (Tab to Next >>, Return; each message confirmed with Return), from the
# setup folder that `make dist` ships, unpacked on S: with a pack added, then drive D: checked file by file;
# then a pack refused before anything is touched, with its one message. Exits 77 (skipped)
# when Wine, Xvfb or xdotool is missing.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/../support/test-script.sh"
source "$here/../../scripts/x-session.sh"
source "$here/../../scripts/wine-env.sh"
source "$here/sample-installation.sh"

expect_arguments 1 "<build folder of the Windows program>" "$@"
need_tools wine Xvfb xdotool import compare tar zip unzip

build=$(realpath "$1")
make_scratch
started=()
on_exit wine_unmap_drives
on_exit stop_started
describe_failure() { describe_session "${running:-}"; }

start_private_xvfb "$work" || fail "Xvfb did not start"

# Presses Next >> in the main window, once it shows; fails with $1 when it does not. Exit Installation
# has the focus; Tab moves it to Next >>, which Return presses.
press_next() {
  local main
  main=$(window_named "Tamborels v2") || fail "$1"
  xdotool windowfocus --sync "$main"
  xdotool key Tab
  sleep 0.3
  xdotool key Return
}
wine_open_prefix "$build"

# The shipped setup folder, in a path with blanks, and one pack added to it.
"$here/../../scripts/windows-dist.sh" "$build" "$work/dist.zip" >/dev/null
mkdir -p "$work/S/setup files"
unzip -q "$work/dist.zip" -d "$work/S/setup files"
setup="$work/S/setup files/tamborels-setup"
make_sample_pack "$setup/pack.tar"

# Drive D: with an older installation in the library folder.
drive=$work/D
make_old_installation "$drive"
wine_map_drive d "$drive"
wine_map_drive s "$work/S"

# Our own copy-files clip, as real Windows shows it (its shell32 has none), not Wine's placeholder.
TAMBORELS_OWN_CLIP=1 wine 'S:\setup files\tamborels-setup\tamborels-setup.exe' </dev/null >"$work/wine.log" 2>&1 9>&- &
running=$!
started+=("$running")
press_next "the main window did not appear"
window_named "VELNO Tamborels v2" >/dev/null || fail "the progress window did not appear"

# Two messages: the backup, then "Installation finished!"; the program ends after the second.
messages=0
deadline=$((SECONDS + 90))
while kill -0 "$running" 2>/dev/null; do
  ((SECONDS < deadline)) || fail "the setup program did not end within 90 s ($messages messages confirmed)"
  box=$(xdotool search --onlyvisible --name "^Tamborels V2 Setup\$" 2>/dev/null | head -n 1 || true)
  if [[ -z $box ]]; then
    sleep 0.1
    continue
  fi
  # While the first message waits, the clip plays on its own thread: four pictures in a row,
  # 0.15 s apart, differ at least three times. The message moves aside first, as it stands over the clip.
  if [[ $messages -eq 0 ]]; then
    progress=$(window_named "VELNO Tamborels v2") || fail "the progress window is gone behind the first message"
    xdotool windowmove --sync "$box" 0 0
    sleep 0.3
    changes=$(picture_changes "$progress" "$work/clip")
    [[ $changes -ge 3 ]] || fail "our own clip stood still behind the first message ($changes changes in 4)"
  fi
  xdotool windowfocus --sync "$box"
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
# then the program ends with 7, drive D: and the setup folder are as they were, the times of their
# folders included but the target folder's own, and the log says why.
head -c 3000 "$setup/pack.tar" >"$setup/cut.tar"
before=$(drive_listing "$drive")
setup_before=$(drive_listing "$setup")
wine 'S:\setup files\tamborels-setup\tamborels-setup.exe' '/LOG=S:\refused.txt' </dev/null >"$work/wine-refused.log" 2>&1 9>&- &
running=$!
started+=("$running")
press_next "the main window did not appear the second time"
expect_refused_run "$running" "$drive" "$before" "$setup" "$setup_before" "$work/S/refused.txt" cut.tar
echo "PASS"
