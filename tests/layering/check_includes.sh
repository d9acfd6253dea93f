#!/usr/bin/env bash
# The units (installer/, fileutils/, logging/) include only the standard library and the
# portable platform headers: no host header, no GUI toolkit, no host-specific platform file.
set -u
root=${1:?usage: check_includes.sh <source root>}
status=0
while IFS= read -r -d '' file; do
  while IFS= read -r line; do
    header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]*)[>"].*/\1\2/' <<<"$line")
    kind=${header:0:1}
    name=${header:1}
    if [[ $kind == "<" ]]; then
      # Standard C++ headers have neither an extension nor a folder.
      [[ $name == *.* || $name == */* ]] || continue
    else
      case $name in
        win32/posix/* | */posix/* | vcl/fltk/* | vcl/headless/*) ;;
        win32/* | tnt/* | vcl/* | archive/* | fileutils/* | logging/* | installer/*) continue ;;
        */*) ;;
        *) continue ;;
      esac
    fi
    echo "${file#"$root"/}: includes $name"
    status=1
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file")
done < <(find "$root/installer" "$root/fileutils" "$root/logging" -type f \( -name '*.h' -o -name '*.cpp' \) \
           -not -path '*/tavrellib/*' -print0 2>/dev/null)
[[ $status -eq 0 ]] && echo "The units include only standard and portable platform headers."
exit $status
