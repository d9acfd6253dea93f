#!/usr/bin/env bash
# The whole installation done with the standard tools: the baseline that the installer's run is timed against.
# install.sh <setup folder> <target folder> <library|services>
set -euo pipefail
setup=$1 target=${2%/} layout=$3
backup=${target}_OLD

# The old JPEG files and Masks folder into the backup folder beside the target.
mkdir -p "$backup"
find "$target" -maxdepth 1 -type f -iname '*.jpg' -exec mv -f -t "$backup" {} +
if [[ -d $target/Masks ]]; then mv "$target/Masks" "$backup/"; fi

# Each archive: copied in, unpacked, its content moved into place, the rest removed.
content=$target/mx5300alfa/services/tamborels
[[ $layout == library ]] && content+=/designs
for archive in "$setup"/*.tar; do
  cp "$archive" "$target/"
  (cd "$target" && "$setup/bin/tar" xvf "${archive##*/}" >/dev/null)
  find "$content" -mindepth 1 -maxdepth 1 -exec mv -f -t "$target" {} +
  rm -r "$target/mx5300alfa" "$target/${archive##*/}"
done
