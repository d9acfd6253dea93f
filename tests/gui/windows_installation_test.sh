#!/usr/bin/env bash
# GUI test of the Windows program under Wine and an Xvfb server of its own: one whole installation
# through its real Win32 windows (Tab to Next >>, Return; each message confirmed with Return), from the
# setup folder that `make dist` ships, unpacked on S: with a pack added, then drive D: checked file by file. Exits 77 (skipped)
# when Wine, Xvfb or xdotool is missing.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/../../scripts/x-session.sh"
source "$here/../../scripts/wine-env.sh"

if [[ $# -ne 1 ]]; then
  echo "usage: $0 <build folder of the Windows program>" >&2
  exit 2
fi
for tool in wine Xvfb xdotool tar zip unzip; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

build=$(realpath "$1")
work=$(mktemp -d)
started=()
cleanup() {
  stop_started
  wine_unmap_drives
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  describe_session "${running:-}" >&2
  exit 1
}

start_private_xvfb "$work" || fail "Xvfb did not start"
wine_open_prefix "$build"

# The shipped setup folder, in a path with blanks, and one pack added to it.
"$here/../../scripts/windows-dist.sh" "$build" "$work/dist.zip" >/dev/null
mkdir -p "$work/S/setup files" "$work/pack/mx5300alfa/services/tamborels/designs/shapes"
unzip -q "$work/dist.zip" -d "$work/S/setup files"
setup="$work/S/setup files/tamborels-setup"
content=$work/pack/mx5300alfa/services/tamborels
echo "new cover" >"$content/cover.jpg"
echo "new rose" >"$content/designs/rose.jpg"
echo "new leaf" >"$content/designs/shapes/leaf.jpg"
echo "readme" >"$work/pack/mx5300alfa/readme.txt"
tar -C "$work/pack" -cf "$setup/pack.tar" mx5300alfa

# Drive D: with an older installation in the library folder.
drive=$work/D
library=$drive/Mervadex/Library/Tamborels
mkdir -p "$library/Masks"
echo "old rose" >"$library/rose.jpg"
echo "old mask" >"$library/Masks/square.png"
wine_map_drive d "$drive"
wine_map_drive s "$work/S"

wine 'S:\setup files\tamborels-setup\tamborels-setup.exe' </dev/null >"$work/wine.log" 2>&1 9>&- &
running=$!
started+=("$running")
main=$(window_named "Tamborels v2") || fail "the main window did not appear"
# Exit Installation has the focus; Tab moves it to Next >>, which Return presses.
xdotool windowfocus --sync "$main"
xdotool key Tab
sleep 0.3
xdotool key Return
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

expected="./Mervadex/Library/Tamborels/rose.jpg:new rose
./Mervadex/Library/Tamborels/shapes/leaf.jpg:new leaf
./Mervadex/Library/Tamborels_OLD/Masks/square.png:old mask
./Mervadex/Library/Tamborels_OLD/rose.jpg:old rose"
actual=$(cd "$drive" && find . -type f | sort | while read -r file; do echo "$file:$(cat "$file")"; done)
[[ $actual == "$expected" ]] || fail "drive D: holds
$actual"
[[ -z $(cd "$drive" && find . -type l) ]] || fail "a link was left on drive D:"
[[ -f $setup/pack.tar ]] || fail "the pack beside the program is gone"
echo "PASS"
