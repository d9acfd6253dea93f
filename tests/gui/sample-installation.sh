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
# library folder and the old installation in its backup folder, and no link; and the archive $2 is
# still beside the program.
expect_sample_installed() {
  local expected="./Mervadex/Library/Tamborels/rose.jpg:new rose
./Mervadex/Library/Tamborels/shapes/leaf.jpg:new leaf
./Mervadex/Library/Tamborels_OLD/Masks/square.png:old mask
./Mervadex/Library/Tamborels_OLD/rose.jpg:old rose"
  local actual
  actual=$(cd "$1" && find . -type f | sort | while read -r file; do echo "$file:$(cat "$file")"; done)
  [[ $actual == "$expected" ]] || fail "drive D: holds
$actual"
  [[ -z $(cd "$1" && find . -type l) ]] || fail "a link was left on drive D:"
  [[ -f $2 ]] || fail "the pack beside the program is gone"
}
