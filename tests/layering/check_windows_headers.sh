#!/usr/bin/env bash
# Every portable platform header must compile after <windows.h>, which defines many Win32 names as
# macros. Syntax only. The units themselves compile for Windows in the Windows build, where a
# warning is an error. Exits 77 (skipped) without the mingw-w64 compiler.
set -u
root=${1:?usage: check_windows_headers.sh <source root>}
compiler=x86_64-w64-mingw32-g++-posix
command -v "$compiler" >/dev/null || { echo "SKIP: $compiler is not installed"; exit 77; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The warnings of the build, as errors.
export flags="-std=c++20 -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror"
export compiler root scratch

# <windows.h> once, precompiled: each check includes it first and finds the .gch beside it.
echo '#include <windows.h>' >"$scratch/windows_first.h"
"$compiler" $flags -x c++-header "$scratch/windows_first.h" -o "$scratch/windows_first.h.gch" || exit 1

# Compiles one header (a path under platform/) after <windows.h>; says why it fails.
check_one() {
  local header=$1 source
  source=$(mktemp "$scratch/header-XXXXXX.cpp")
  printf '#include "windows_first.h"\n#include "%s"\n' "${header#"$root/platform/"}" >"$source"
  if ! out=$("$compiler" $flags -fsyntax-only -Winvalid-pch -I"$root/platform" "$source" 2>&1); then
    printf '%s does not compile after <windows.h>:\n%s\n' "${header#"$root"/}" "$(head -n 5 <<<"$out")"
    return 1
  fi
}
export -f check_one

# Two at a time, one for each core.
find "$root/platform/base" "$root/platform/win32" "$root/platform/tnt" "$root/platform/vcl" "$root/platform/archive" -maxdepth 1 \
  -name '*.h' -print0 | sort -z | xargs -0 -n 1 -P 2 bash -c 'check_one "$0"'
status=$?

[[ $status -eq 0 ]] && echo "Every portable header compiles after <windows.h>."
[[ $status -eq 0 ]] || exit 1
