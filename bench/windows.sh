#!/usr/bin/env bash
# The Windows program under Wine against bench_minimal, the same file work in the simplest Win32 calls:
# whole installations of a pack of n JPEG files and a Masks folder over an old installation of n/4 files,
# in paired interleaved rounds, without a display (/VERYSILENT) and with one (the attended run, clicked
# through); then the NT calls each makes per placed and per backed-up file, counted in Wine's relay trace.
# windows.sh <Linux build> <Windows build> <results folder> <work folder>; sourced helpers need the
# prefix opened (scripts/wine-env.sh) by the caller.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/../scripts/wine-env.sh"
source "$here/../scripts/x-session.sh"
bin=$(realpath "$1")/bin
windows_build=$(realpath "$2")
out=$3 work=$4
sizes=(1000 5000 10000)
# BENCH_WINDOWS_SIZES="1000" picks the sizes by hand ("" for the counts alone).
[[ -v BENCH_WINDOWS_SIZES ]] && read -r -a sizes <<<"$BENCH_WINDOWS_SIZES"
sample=$work/sample.jpg
target=Mervadex/Library/Tamborels
started=()

# The setup folder as a pack maker ships it, on drive S:, and the minimal program beside it.
"$here/../scripts/windows-dist.sh" "$windows_build" "$work/dist.zip" >/dev/null
mkdir -p "$work/S"
unzip -q -o "$work/dist.zip" -d "$work/S"
cp "$windows_build/bin/bench_minimal.exe" "$work/S/"
wine_open_prefix "$windows_build"
wine_map_drive d "$work/D"
wine_map_drive s "$work/S"
trap 'stop_started; wine_unmap_drives' EXIT

setup='S:\tamborels-setup\tamborels-setup.exe'
minimal=('S:\bench_minimal.exe' 'S:\tamborels-setup' 'D:\Mervadex\Library\Tamborels'
         'mx5300alfa\services\tamborels\designs')
# The two as command lines for paired.py, which runs each through bash.
setup_line=$(printf '%q ' wine "$setup")
minimal_line=$(printf '%q ' wine "${minimal[@]}")

# pack <n> / old <n>: the pack of n files beside the setup, the old installation of n files as a template.
pack() {
  local staging=$work/staging content=$work/staging/mx5300alfa/services/tamborels/designs
  rm -rf "$staging"
  "$bin/bench_files" "$sample" "$content" "$1" new- .jpg
  "$bin/bench_files" "$sample" "$content/Masks" 4 mask- .jpg
  tar -C "$staging" -cf "$work/S/tamborels-setup/pack.tar" mx5300alfa
  rm -rf "$staging"
}
old() {
  rm -rf "$work/old"
  mkdir -p "$work/old"
  (($1 == 0)) || "$bin/bench_files" "$sample" "$work/old" "$1" old- .jpg
}
prepare="'$here/prepare.sh' '$work/D' '$target' '$work/old'"

for n in "${sizes[@]}"; do
  echo "== the Windows program against the minimal one under Wine, n = $n"
  pack "$n"
  old $((n / 4))
  # Both leave the same drive.
  eval "$prepare"
  env -u DISPLAY wine "$setup" /VERYSILENT 9>&-
  # The receipt is the setup's own record of the pack, which the minimal program does not write.
  (cd "$work/D" && find . | grep -v '/tamborels-pack-[0-9a-f]*\.receipt$' | sort) >"$work/after-setup"
  eval "$prepare"
  env -u DISPLAY wine "${minimal[@]}" 9>&-
  (cd "$work/D" && find . | sort) >"$work/after-minimal"
  if ! diff -q "$work/after-setup" "$work/after-minimal" >/dev/null; then
    echo "warning: the setup and the minimal program leave different drives (n = $n)" | tee "$out/differ-windows-$n.txt"
    diff "$work/after-setup" "$work/after-minimal" | head -20
  fi
  rounds=$((n >= 10000 ? 5 : 7))
  python3 "$here/paired.py" "$rounds" "$prepare" "$out/windows-silent-$n.json" \
    setup "env -u DISPLAY $setup_line /VERYSILENT" minimal "env -u DISPLAY $minimal_line" 9>&-
done

# With a display: the attended run, clicked through, against the minimal program on the same display.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  start_private_xvfb "$work"
  for n in "${sizes[@]}"; do
    echo "== the same with a display (the attended run), n = $n"
    pack "$n"
    old $((n / 4))
    python3 "$here/paired.py" 5 "$prepare" "$out/windows-display-$n.json" \
      setup "$(printf '%q ' "$here/attended.sh" "$setup")" minimal "$minimal_line" 9>&-
  done
fi

# NT calls, counted in Wine's relay trace: a pack of 200 and one of 400 files over an empty target (the
# difference per placed file), and the pack of 200 over an old installation of 200 files (the difference
# per backed-up file), so that what a run costs whatever its size counts for no file. bench/ntcalls.py
# tells the program's own calls, tar's and its console's apart by process.
traced() {
  WINEDEBUG=+pid,+relay,+process env -u DISPLAY wine "$@" 9>&- 2>&1 >/dev/null |
    grep -E ':Call ntdll\.Nt|:trace:process:NtCreateUserProcess' || true
}
echo "== NT calls per file"
for run in 200-0 400-0 200-200; do
  pack "${run%-*}"
  old "${run#*-}"
  for program in setup minimal; do
    eval "$prepare"
    if [[ $program == setup ]]; then traced "$setup" /VERYSILENT; else traced "${minimal[@]}"; fi \
      >"$work/trace-$program-$run.txt"
  done
done
python3 "$here/ntcalls.py" "$work" >"$out/ntcalls.json"
