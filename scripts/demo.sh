#!/usr/bin/env bash
# The demo behind `make run`: a setup folder with two sample packs and a drive D: with an older
# installation, under <build>/demo. With a display you click through it; without one (or with
# --headless, as the test suite runs it) it runs under Xvfb with openbox drawing the frames, is driven
# through the whole installation, leaves a picture of each window in <build>/demo/screenshots, tells
# each message the program showed and its exit code, and checks that the packs arrived and the old
# installation went to the backup folder. Given the Windows build's folder (`make run-windows`), the
# Windows program runs under Wine, with its DLL and bin\tar.exe, drives D: and S: mapped to the demo's.
set -euo pipefail
scripts=$(dirname "$(realpath "$0")")
source "$scripts/x-session.sh"
source "$scripts/wine-env.sh"
source "$scripts/demo-packs.sh"

build=$(realpath "${1:-build}")
headless=$([[ ${2:-} == --headless ]] && echo yes || echo no)
windows=$([[ -f $build/bin/tamborels-setup.exe ]] && echo yes || echo no)
demo=$build/demo
setup=$demo/setup
drive=$demo/D
library=$drive/Mervadex/Library/Tamborels
shots=$demo/screenshots
# The install log, where the program writes each message it shows; the demo reads them there.
log=$demo/install.log

# A fresh demo each time: the last run moved the old installation away and installed the packs.
rm -rf "$demo"
mkdir -p "$setup/bin" "$library/Masks" "$shots"
if [[ $windows == yes ]]; then
  cp "$build/bin/tamborels-setup.exe" "$build/bin/TavrelLib10.dll" "$setup/"
  cp "$build/bin/tar.exe" "$setup/bin/"
  # Under Wine tar.exe unpacks as fast as it can: packs with many designs keep it busy for seconds.
  designs=250
else
  cp "$build/bin/tamborels-setup" "$build/bin/libTavrelLib10.so" "$setup/"
  make_paced_tar "$setup/bin/tar" 4
  designs=2
fi
make_demo_packs "$setup" "$designs"
make_old_installation "$library"

# The program from the setup folder: on Linux with drive D: pointed at the demo's; under Wine from
# drive S:, with D: and S: mapped in the prefix while the demo runs.
started=()
work=$(mktemp -d)
trap 'stop_started; wine_unmap_drives; rm -rf "$work"' EXIT
start_setup() {
  if [[ $windows == yes ]]; then
    wine 'S:\setup\tamborels-setup.exe' "$@" </dev/null >"$work/wine.log" 2>&1 9>&-
  else
    TAMBORELS_DRIVE_D=$drive "$setup/tamborels-setup" "$@"
  fi
}
open_host() {
  [[ $windows == yes ]] || return 0
  wine_open_prefix "$build"
  wine_map_drive d "$drive"
  wine_map_drive s "$demo"
}
# The command that starts the demo's setup again, by hand: under Wine with drive D: mapped again.
again() {
  if [[ $windows == yes ]]; then
    echo "WINEPREFIX=$build/wine-prefix sh -c 'ln -sfn $drive \"\$WINEPREFIX/dosdevices/d:\" && wine $setup/tamborels-setup.exe'"
  else
    echo "TAMBORELS_DRIVE_D=$drive $setup/tamborels-setup"
  fi
}

if [[ $headless == no && -n ${DISPLAY:-} ]] && xdotool getdisplaygeometry >/dev/null 2>&1; then
  open_host
  echo "Setup folder: $setup; drive D: at $drive"
  echo "Starting the setup program: click Next >> and confirm each message"
  status=0
  start_setup || status=$?
  echo "The setup program ended with exit code $status. Drive D: is at $drive"
  exit 0
fi

start_private_xvfb "$work"
start_window_manager
open_host
echo "The demo runs under an Xvfb server of its own ($DISPLAY) with openbox; setup folder: $setup"

# The log's name as the program sees it: under Wine the demo's folder is drive S:.
if [[ $windows == yes ]]; then start_setup '/LOG=S:\install.log' & else start_setup "/LOG=$log" & fi
running=$!
started+=("$running")
main=$(window_named "Tamborels v2") || { echo "the main window did not appear" >&2; exit 1; }
sleep 0.5
picture_of_windows "$shots/main-window.png" "$main"
echo "The main window offers $(basename "$library"); pressing \"Next >>\""
# Exit Installation has the focus; Tab moves it to Next >>, which Return presses.
xdotool windowfocus --sync "$main"
xdotool key Tab
sleep 0.3
xdotool key Return

# The text of the message that the log names last (a problem's, too): the box showing now. A line
# of the log begins with its time; a message of more than one line goes on in the lines after it. Without a log (the
# program could not write it and said so in a box) the text is left empty.
last_message() {
  [[ -f $log ]] || return 0
  awk '/^[0-9-]+ [0-9:.]+ / { open = 0 }
       /^[0-9-]+ [0-9:.]+ (Message|Error): / { sub(/^[0-9-]+ [0-9:.]+ (Message|Error): /, ""); text = $0; open = 1; next }
       open { text = text " " $0 }
       END { print text }' "$log"
}
# The picture's name for a message: the two that every installation shows have their own.
picture_name() {
  case $1 in
    "Old Tamborels have been copied to"*) echo backup-message.png ;;
    "Installation finished!") echo finished-message.png ;;
    *) echo "message-$2.png" ;;
  esac
}

# Each message: its text from the log, a picture of it over the progress window, then Return presses
# OK. The bar moves on behind the box on the program's own timer while the run waits for tar.
messages=0
while kill -0 "$running" 2>/dev/null; do
  box=$(window_named "Tamborels V2 Setup") || break
  messages=$((messages + 1))
  sleep 0.5
  text=$(last_message)
  picture=$shots/$(picture_name "$text" "$messages")
  progress=$(xdotool search --onlyvisible --name "^VELNO Tamborels v2\$" 2>/dev/null | head -n 1 || true)
  picture_of_windows "$picture" $progress "$box"
  echo "Message $messages: \"$text\" (pressing OK)"
  xdotool windowfocus --sync "$box"
  xdotool key Return
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "^Tamborels V2 Setup\$" 2>/dev/null | grep -qx "$box" || break
    sleep 0.1
  done
done
status=0
wait "$running" || status=$?
echo "The setup program ended with exit code $status."
[[ $status -eq 0 ]] || { echo "the setup program failed; its log: $log" >&2; exit 1; }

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
echo "The packs are installed in $(basename "$library") and the old installation is in $(basename "$backup")."
echo "Drive D: is $drive"
echo "Screenshots in $shots: $(cd "$shots" && echo *.png)"
echo "The install log: $log"
echo "To run the demo's setup again by hand: $(again)"
