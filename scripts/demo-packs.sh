# The demo's files (sourced by scripts/demo.sh): its packs, the older installation on drive D:, and
# the paced tar of the Linux demo.

# A small viewable JPEG: a gradient with a label, in a font that scripts/deps.sh installs.
demo_picture() {
  convert -size 160x120 "gradient:$2" -font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -gravity center \
    -pointsize 18 -fill white -annotate 0 "$3" "$1"
}

# make_demo_packs <setup folder> <designs>: spring.tar and autumn.tar in the archive layout, each with
# a cover, a mask, "rose.jpg" (in both, so the later one's stays), "<pack>-leaf.jpg" and as many
# more designs as <designs> says beyond those two, copies of the leaf.
make_demo_packs() {
  local pack staging content colours number
  for pack in spring autumn; do
    staging=$(mktemp -d)
    content=$staging/mx5300alfa/services/tamborels
    mkdir -p "$content/designs" "$content/Masks"
    colours=$([[ $pack == spring ]] && echo "palegreen-seagreen" || echo "orange-saddlebrown")
    demo_picture "$content/cover.jpg" "$colours" "$pack cover"
    demo_picture "$content/designs/rose.jpg" "$colours" "$pack rose"
    demo_picture "$content/designs/$pack-leaf.jpg" "$colours" "$pack leaf"
    demo_picture "$content/Masks/round.jpg" "white-black" "$pack mask"
    for ((number = 3; number <= $2; number++)); do
      cp "$content/designs/$pack-leaf.jpg" "$content/designs/$pack-leaf-$number.jpg"
    done
    tar -C "$staging" -cf "$1/$pack.tar" mx5300alfa
    rm -rf "$staging"
  done
}

# make_old_installation <library folder>: JPEG files and a "Masks" folder from an older installation.
make_old_installation() {
  mkdir -p "$1/Masks"
  demo_picture "$1/old-rose.jpg" "lightpink-firebrick" "old rose"
  demo_picture "$1/old-tulip.jpg" "lightyellow-goldenrod" "old tulip"
  demo_picture "$1/Masks/old-square.jpg" "gray-black" "old mask"
}

# make_paced_tar <file> <seconds>: a tar that waits <seconds> before the real one does its work, as
# a pack of a real size would keep it busy; the setup's progress bar moves meanwhile.
make_paced_tar() {
  printf '#!/bin/sh\nsleep %s\nexec %s "$@"\n' "$2" "$(command -v tar)" >"$1"
  chmod +x "$1"
}
