#!/usr/bin/env bash
# The Windows program is built from these sources: every portable platform header must compile
# after <windows.h> (which defines many Win32 names as macros), and every unit with the mingw-w64
# compiler. Syntax only: nothing is linked. Exits 77 (skipped) without the compiler.
set -u
root=${1:?usage: check_windows_build.sh <source root>}
compiler=x86_64-w64-mingw32-g++-posix
command -v "$compiler" >/dev/null || { echo "SKIP: $compiler is not installed"; exit 77; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export compiler root scratch

# Compiles one header after <windows.h> (a path under platform/) or one unit (a .cpp); says why it fails.
check_one() {
  local file=$1 source=$1 what="does not compile for Windows"
  local flags=(-std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
               -Werror -I"$root/platform" -I"$root/fileutils" -I"$root/logging" -I"$root/installer")
  if [[ $file == *.h ]]; then
    source=$(mktemp "$scratch/header-XXXXXX.cpp")
    printf '#include <windows.h>\n#include "%s"\n' "${file#"$root/platform/"}" >"$source"
    what="does not compile after <windows.h>"
  fi
  if ! out=$("$compiler" "${flags[@]}" "$source" 2>&1); then
    printf '%s %s:\n%s\n' "${file#"$root"/}" "$what" "$(head -n 5 <<<"$out")"
    return 1
  fi
}
export -f check_one

# The portable headers; the units, our logging library, the wide strings, the VCL model and its
# headless driver. Two at a time, one for each core.
{
  find "$root/platform/win32" "$root/platform/tnt" "$root/platform/vcl" "$root/platform/archive" -maxdepth 1 -name '*.h' -print0
  find "$root/installer" "$root/fileutils" "$root/logging" "$root/platform/tnt" "$root/platform/vcl" \
    -path "$root/platform/vcl/fltk" -prune -o -name '*.cpp' -print0
} | sort -z | xargs -0 -n 1 -P 2 bash -c 'check_one "$0"'
status=$?

[[ $status -eq 0 ]] && echo "Every portable header compiles after <windows.h>, every unit for Windows."
[[ $status -eq 0 ]] || exit 1
