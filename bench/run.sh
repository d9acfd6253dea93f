#!/usr/bin/env bash
# make bench: generates the data, times every case beside its shell baseline, writes <build>/bench/results.md.
# BENCH_SMALL=1 leaves out n = 100,000. Given the Windows build's folder second, its program runs the whole
# installation under Wine too, beside the Linux program.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath "${1:-build}")
windows_build=${2:+$(realpath "$2")}
bin=$build/bin
out=$build/bench
mkdir -p "$out"
rm -f "$out"/*.json "$out"/*.txt

sizes=(1000 10000 100000)
[[ -n ${BENCH_SMALL:-} && ${BENCH_SMALL} != 0 ]] && sizes=(1000 10000)
# BENCH_SIZES="1000" picks the sizes by hand (a quick look).
[[ -n ${BENCH_SIZES:-} ]] && read -r -a sizes <<<"$BENCH_SIZES"

work=$(mktemp -d /tmp/tamborels-bench.XXXXXX)
shm=$(mktemp -d /dev/shm/tamborels-bench.XXXXXX)
source "$here/../scripts/wine-env.sh"
trap 'wine_unmap_drives; rm -rf "$work" "$shm"' EXIT

# The machine, at the top of the results.
{
  echo "- Date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "- CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), nproc $(nproc)"
  echo "- Memory: $(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"
  echo "- Kernel: $(uname -sr)"
  echo "- Work folder: $(df -T /tmp | awk 'NR == 2 {print $2}') (/tmp); other file system: $(df -T /dev/shm | awk 'NR == 2 {print $2}') (/dev/shm)"
} >"$out/machine.txt"
cat "$out/machine.txt"

# One small real JPEG, copied into every file of every case.
sample=$work/sample.jpg
if command -v convert >/dev/null; then
  convert -size 24x16 gradient:orange-saddlebrown "$sample"
else
  printf '\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xd9' >"$sample"
fi

# Whole installations: a pack of n JPEG files and a Masks folder over an old installation of n/4 JPEG files.
runs_for() { case $1 in 1000) echo 10 ;; 10000) echo 5 ;; *) echo 3 ;; esac; }
for n in "${sizes[@]}"; do
  for layout in library services; do
    echo "== whole installation, $layout layout, n = $n"
    base=$work/install-$layout-$n
    setup=$base/setup
    mkdir -p "$setup/bin"
    ln -s "$(command -v tar)" "$setup/bin/tar"
    staging=$base/staging
    content=$staging/mx5300alfa/services/tamborels
    [[ $layout == library ]] && content+=/designs
    "$bin/bench_files" "$sample" "$content" "$n" new- .jpg
    "$bin/bench_files" "$sample" "$content/Masks" 4 mask- .jpg
    tar -C "$staging" -cf "$setup/pack.tar" mx5300alfa
    rm -rf "$staging"
    "$bin/bench_files" "$sample" "$base/old" $((n / 4)) old- .jpg
    if [[ $layout == library ]]; then target=Mervadex/Library/Tamborels; else target=Photo/Apps/Zumix/services/tamborels; fi

    export TAMBORELS_DRIVE_D=$base/D TAMBORELS_DRIVE_S=$setup
    prepare=("$here/prepare.sh" "$base/D" "$target" "$base/old")
    installer=("$bin/bench_install" 'S:\tamborels-setup')
    shell=("$here/install.sh" "$setup" "$base/D/$target" "$layout")

    # Peak memory of each, and the same drive after both.
    "${prepare[@]}"
    /usr/bin/time -v "${installer[@]}" 2>"$out/memory-$layout-$n.txt"
    (cd "$base/D" && find . | sort) >"$base/after-installer"
    "${prepare[@]}"
    /usr/bin/time -v "${shell[@]}" 2>"$out/memory-shell-$layout-$n.txt"
    (cd "$base/D" && find . | sort) >"$base/after-shell"
    if ! diff -q "$base/after-installer" "$base/after-shell" >/dev/null; then
      echo "warning: the installer and the shell script leave different drives ($layout, n = $n)" | tee "$out/differ-$layout-$n.txt"
      diff "$base/after-installer" "$base/after-shell" | head -20
    fi

    hyperfine -N --warmup 1 --runs "$(runs_for "$n")" --prepare "${prepare[*]}" \
      --export-json "$out/install-$layout-$n.json" \
      -n tamborels "${installer[0]} '${installer[1]}'" -n shell "${shell[*]}"
    rm -rf "$base"
  done
done

# The Windows program under Wine, at n = 1,000 and 10,000 in the library layout, and the Linux program on the
# same pack and drive: drives D: and S: of the prefix are the Linux program's D: and S: folders.
if [[ -n $windows_build ]]; then
  wine_open_prefix "$windows_build"
  for n in 1000 10000; do
    echo "== whole installation under Wine, library layout, n = $n"
    base=$work/wine-$n
    # A setup folder for each program: a Windows program that finds a "bin\tar" starts it before "bin\tar.exe".
    setup=$base/setup
    mkdir -p "$setup/bin" "$base/setup-windows/bin"
    ln -s "$(command -v tar)" "$setup/bin/tar"
    cp "$windows_build/bin/tar.exe" "$base/setup-windows/bin/"
    staging=$base/staging
    content=$staging/mx5300alfa/services/tamborels/designs
    "$bin/bench_files" "$sample" "$content" "$n" new- .jpg
    "$bin/bench_files" "$sample" "$content/Masks" 4 mask- .jpg
    tar -C "$staging" -cf "$setup/pack.tar" mx5300alfa
    rm -rf "$staging"
    ln "$setup/pack.tar" "$base/setup-windows/pack.tar"
    "$bin/bench_files" "$sample" "$base/old" $((n / 4)) old- .jpg
    target=Mervadex/Library/Tamborels
    export TAMBORELS_DRIVE_D=$base/D TAMBORELS_DRIVE_S=$setup
    wine_map_drive d "$base/D"
    wine_map_drive s "$base/setup-windows"
    prepare=("$here/prepare.sh" "$base/D" "$target" "$base/old")
    linux=("$bin/bench_install" 'S:\tamborels-setup')
    windows=(wine "$windows_build/bin/bench_install.exe" 'S:\tamborels-setup')

    "${prepare[@]}"
    "${linux[@]}"
    (cd "$base/D" && find . | sort) >"$base/after-linux"
    "${prepare[@]}"
    "${windows[@]}" 9>&-
    (cd "$base/D" && find . | sort) >"$base/after-wine"
    if ! diff -q "$base/after-linux" "$base/after-wine" >/dev/null; then
      echo "warning: the Linux and the Windows program leave different drives (n = $n)" | tee "$out/differ-wine-$n.txt"
      diff "$base/after-linux" "$base/after-wine" | head -20
    fi

    hyperfine -N --warmup 1 --runs "$(runs_for "$n")" --prepare "${prepare[*]}" --export-json "$out/wine-$n.json" \
      -n linux "${linux[0]} '${linux[1]}'" -n wine "${windows[0]} ${windows[1]} '${windows[2]}'" 9>&-
    wine_unmap_drives
    rm -rf "$base"
  done
fi

# The single operations, each beside its tool.
echo "== single operations"
TAMBORELS_DRIVE_B=$work TAMBORELS_DRIVE_M=$shm BENCH_SIZES="${sizes[*]}" \
  "$bin/bench_ops" --benchmark_out="$out/ops.json" --benchmark_out_format=json

python3 "$here/table.py" "$out" | tee "$out/results.md"
echo "Written: $out/results.md"
