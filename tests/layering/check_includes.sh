#!/usr/bin/env bash
# The units (installer/, fileutils/, logging/) include only what they may: the standard library, the
# portable platform headers (those directly in a folder of platform/, such as win32/FileSearch.h) and
# the units' own headers. Anything else, a host's file or a toolkit's header, is named.
set -u
root=${1:?usage: check_includes.sh <source root>}

# What a unit may name in quotes: "win32/FileSearch.h" for the portable headers, the bare name for the
# units' own (their folders are on the include path).
declare -A allowed
while IFS= read -r -d '' header; do
  allowed[${header#"$root"/platform/}]=1
done < <(find "$root/platform" -mindepth 2 -maxdepth 2 -name '*.h' -print0)
# A header made by the build from a template (SetupVersion.h.in) counts as the unit's own, and so do the
# headers of the installer's rooms (stage/, commit/).
while IFS= read -r -d '' header; do
  name=$(basename "$header")
  allowed[${name%.in}]=1
done < <(find "$root/installer" -maxdepth 2 \( -name '*.h' -o -name '*.h.in' \) -print0
         find "$root/fileutils" "$root/logging" -maxdepth 1 \( -name '*.h' -o -name '*.h.in' \) -print0)

status=0
while IFS= read -r -d '' file; do
  while IFS= read -r line; do
    header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]*)[>"].*/\1\2/' <<<"$line")
    kind=${header:0:1}
    name=${header:1}
    # Standard C++ headers have neither an extension nor a folder.
    if [[ $kind == "<" ]]; then
      [[ $name == *.* || $name == */* ]] || continue
    elif [[ -n ${allowed[$name]:-} ]]; then
      continue
    fi
    echo "${file#"$root"/}: includes $name"
    status=1
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file")
done < <(find "$root/installer" "$root/fileutils" "$root/logging" -type f \( -name '*.h' -o -name '*.cpp' \) \
           -not -path '*/tavrellib/*' -print0 2>/dev/null)
[[ $status -eq 0 ]] && echo "The units include only standard and portable platform headers, and their own."
exit $status
