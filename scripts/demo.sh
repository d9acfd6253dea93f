#!/usr/bin/env bash
# The demo behind `make run`: a setup folder with two sample packs and a drive D: with an older
# installation, under <build>/demo. With a display you click through it; without one (or with
# --headless, as the test suite runs it) it runs under Xvfb, is driven through the whole installation,
# leaves screenshots in <build>/demo, prints drive D: and checks that the packs arrived and the old
# installation went to the backup folder. Given the Windows build's folder (`make run-windows`), the
# Windows program runs under Wine, with its DLL and bin\tar.exe, drives D: and S: mapped to the demo's.
set -euo pipefail
scripts=$(dirname "$(realpath "$0")")
source "$scripts/x-session.sh"
source "$scripts/wine-env.sh"

build=$(realpath "${1:-build}")
headless=$([[ ${2:-} == --headless ]] && echo yes || echo no)
windows=$([[ -f $build/bin/tamborels-setup.exe ]] && echo yes || echo no)
demo=$build/demo
setup=$demo/setup
drive=$demo/D
library=$drive/Mervadex/Library/Tamborels

# A fresh demo each time: the last run moved the old installation away and installed the packs.
rm -rf "$demo"
mkdir -p "$setup/bin" "$library/Masks"
if [[ $windows == yes ]]; then
  cp "$build/bin/tamborels-setup.exe" "$build/bin/TavrelLib10.dll" "$setup/"
  cp "$build/bin/tar.exe" "$setup/bin/"
else
  cp "$build/bin/tamborels-setup" "$build/bin/libTavrelLib10.so" "$setup/"
  ln -s "$(command -v tar)" "$setup/bin/tar"
fi

# A small viewable JPEG: a gradient with a label, in a font that scripts/deps.sh installs.
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
picture() {
  convert -size 160x120 "gradient:$2" -font "$font" -gravity center -pointsize 18 -fill white -annotate 0 "$3" "$1"
}

# Two packs in the archive layout; "rose.jpg" is in both, so the later one's stays.
for pack in spring autumn; do
  staging=$(mktemp -d)
  content=$staging/mx5300alfa/services/tamborels
  mkdir -p "$content/designs" "$content/Masks"
  colours=$([[ $pack == spring ]] && echo "palegreen-seagreen" || echo "orange-saddlebrown")
  picture "$content/cover.jpg" "$colours" "$pack cover"
  picture "$content/designs/rose.jpg" "$colours" "$pack rose"
  picture "$content/designs/$pack-leaf.jpg" "$colours" "$pack leaf"
  picture "$content/Masks/round.jpg" "white-black" "$pack mask"
  tar -C "$staging" -cf "$setup/$pack.tar" mx5300alfa
  rm -rf "$staging"
done

# The older installation: JPEG files and a "Masks" folder in the library folder.
picture "$library/old-rose.jpg" "lightpink-firebrick" "old rose"
picture "$library/old-tulip.jpg" "lightyellow-goldenrod" "old tulip"
picture "$library/Masks/old-square.jpg" "gray-black" "old mask"

echo "Setup folder: $setup; drive D: at $drive"

# The program from the setup folder: on Linux with drive D: pointed at the demo's; under Wine from
# drive S:, with D: and S: mapped in the prefix while the demo runs.
started=()
work=$(mktemp -d)
trap 'stop_started; wine_unmap_drives; rm -rf "$work"' EXIT
start_setup() {
  if [[ $windows == yes ]]; then
    wine 'S:\setup\tamborels-setup.exe' </dev/null >"$work/wine.log" 2>&1 9>&-
  else
    TAMBORELS_DRIVE_D=$drive "$setup/tamborels-setup"
  fi
}
open_host() {
  [[ $windows == yes ]] || return 0
  wine_open_prefix "$build"
  wine_map_drive d "$drive"
  wine_map_drive s "$demo"
}

if [[ $headless == no && -n ${DISPLAY:-} ]] && xdotool getdisplaygeometry >/dev/null 2>&1; then
  open_host
  echo "Starting the setup program: click Next >> and confirm each message"
  start_setup
  echo "Drive D: now holds:"
  (cd "$drive" && find . | sort)
  exit 0
fi

echo "Running the demo under an Xvfb server of its own"
start_private_xvfb "$work"
open_host

start_setup &
running=$!
started+=("$running")
main=$(window_named "Tamborels v2") || { echo "the main window did not appear" >&2; exit 1; }
sleep 0.5
import -window root "$demo/1-main-window.png"
echo "The main window offers $(basename "$library"); pressing \"Next >>\""
# Exit Installation has the focus; Tab moves it to Next >>, which Return presses.
xdotool windowfocus --sync "$main"
xdotool key Tab
sleep 0.3
xdotool key Return

# Each message: a screenshot (the progress window behind it), then Return presses OK.
shot=2
while kill -0 "$running" 2>/dev/null; do
  box=$(window_named "Tamborels V2 Setup") || break
  sleep 0.5
  import -window root "$demo/$shot-message.png"
  echo "Message $((shot - 1)) ($demo/$shot-message.png); pressing Return"
  xdotool windowfocus --sync "$box"
  xdotool key Return
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "^Tamborels V2 Setup\$" 2>/dev/null | grep -qx "$box" || break
    sleep 0.1
  done
  shot=$((shot + 1))
done
wait "$running" || { echo "the setup program failed" >&2; exit 1; }
echo "The setup program ended; screenshots in $demo. Drive D: now holds:"
(cd "$drive" && find . | sort)

# What the demo must leave: the designs of both packs in the library folder, the old installation in
# its backup folder, and nothing of the unpacking.
backup=$drive/Mervadex/Library/Tamborels_OLD
missing=()
for file in "$library"/{rose,spring-leaf,autumn-leaf}.jpg "$backup"/{old-rose,old-tulip}.jpg "$backup/Masks/old-square.jpg"; do
  [[ -f $file ]] || missing+=("${file#"$drive"/}")
done
leftovers=$(find "$library" -mindepth 1 -maxdepth 1 \( -name '.*' -o -name '*.tar' -o -name mx5300alfa \) -printf '%f ')
if [[ ${#missing[@]} -gt 0 || -n $leftovers ]]; then
  echo "The demo installation is not what it should be. Missing: ${missing[*]:-none}; left over: ${leftovers:-none}" >&2
  exit 1
fi
echo "The packs are installed and the old installation is in $(basename "$backup")."
