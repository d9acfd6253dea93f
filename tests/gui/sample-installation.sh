# The installation that the whole-run tests share, sourced by them: one pack in the archive layout, an
# older installation in the library folder of a drive D:, and what that drive must hold afterwards.

# Writes the pack to the archive $1: cover.jpg, designs/rose.jpg and designs/shapes/leaf.jpg as its
# content, and a readme.txt outside it.
make_sample_pack() {
  local staging
  staging=$(mktemp -d)
  local content=$staging/mx5300alfa/services/tamborels
  mkdir -p "$content/designs/shapes"
  echo "new cover" >"$content/cover.jpg"
  echo "new rose" >"$content/designs/rose.jpg"
  echo "new leaf" >"$content/designs/shapes/leaf.jpg"
  echo "readme" >"$staging/mx5300alfa/readme.txt"
  tar -C "$staging" -cf "$1" mx5300alfa
  rm -rf "$staging"
}

# An older installation in the library folder of the drive folder $1: a JPEG file and a "Masks" folder.
make_old_installation() {
  local library=$1/Mervadex/Library/Tamborels
  mkdir -p "$library/Masks"
  echo "old rose" >"$library/rose.jpg"
  echo "old mask" >"$library/Masks/square.png"
}

# Calls the test's `fail` unless the drive folder $1 holds, file by file, the pack's designs in the
# library folder, the pack's receipt there (naming the archive $2 with its size and SHA-256), and the
# old installation in its backup folder, and no link; and the archive $2 is still beside the program.
expect_sample_installed() {
  local expected="./Mervadex/Library/Tamborels/rose.jpg:new rose
./Mervadex/Library/Tamborels/shapes/leaf.jpg:new leaf
./Mervadex/Library/Tamborels_OLD/Masks/square.png:old mask
./Mervadex/Library/Tamborels_OLD/rose.jpg:old rose"
  local actual
  actual=$(cd "$1" && find . -type f ! -name 'tamborels-pack-*.receipt' | sort |
    while read -r file; do echo "$file:$(cat "$file")"; done)
  [[ $actual == "$expected" ]] || fail "drive D: holds
$actual"
  [[ -z $(cd "$1" && find . -type l) ]] || fail "a link was left on drive D:"
  [[ -f $2 ]] || fail "the pack beside the program is gone"
  local receipts
  receipts=$(cd "$1" && find . -name 'tamborels-pack-*.receipt')
  [[ $receipts == ./Mervadex/Library/Tamborels/tamborels-pack-*.receipt && $receipts != *$'\n'* ]] ||
    fail "not one receipt in the library folder: $receipts"
  local archive_line
  archive_line="archive: $(sha256sum "$2" | cut -d' ' -f1) $(stat -c %s "$2") $(basename "$2")"
  grep -qxF "$archive_line" "$1/$receipts" || fail "the receipt does not name $2 as \"$archive_line\": $(cat "$1/$receipts")"
}

# Every entry under the folder $1 (drive D: or the setup folder) with its size and time, folders
# included: what a refused run must leave as it was. The library folder's own time is left out: the run
# checks and unpacks the pack in a folder of its own inside the target, and a folder takes the time of the
# last name made or removed in it.
drive_listing() {
  (cd "$1" && find . \( -path ./Mervadex/Library/Tamborels -printf '%p %s\n' \) -o -printf '%p %s %T@\n' | sort)
}

# The one message of a pack refused before anything is touched, in the run of the program $1 (a
# process of this shell) after Next >>: the progress window stands behind it; confirmed, the program
# ends with 7, the drive folder $2 lists as $3 and the setup folder $4 as $5 (drive_listing's listings
# before the run), and the run's log $6 says that the archive $7 was refused before anything was touched.
expect_refused_run() {
  local running=$1 drive=$2 before=$3 setup=$4 setup_before=$5 log=$6 archive=$7 box status=0
  box=$(window_named "Tamborels V2 Setup") || fail "the refusal's message did not appear"
  [[ -n $(xdotool search --onlyvisible --name "^VELNO Tamborels v2\$" 2>/dev/null || true) ]] ||
    fail "the progress window is not shown behind the refusal"
  xdotool windowfocus --sync "$box"
  xdotool key Return
  # The program ends with that message confirmed; a message shown after it would keep it running.
  for _ in $(seq 100); do
    kill -0 "$running" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$running" 2>/dev/null && fail "the setup program did not end after the refusal's message"
  wait "$running" || status=$?
  [[ $status -eq 7 ]] || fail "the refused run ended with $status, expected 7"
  [[ $before == "$(drive_listing "$drive")" ]] || fail "the refused run changed drive D:"
  [[ $setup_before == "$(drive_listing "$setup")" ]] || fail "the refused run changed the setup folder"
  grep -qF "Archive $archive: refused before anything was touched, " "$log" ||
    fail "the refused run's log does not say why $archive was refused: $(cat "$log" 2>/dev/null)"
}
