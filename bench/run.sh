#!/usr/bin/env bash
# make bench: generates the data, times every case beside its shell baseline, writes <build>/bench/results.md.
# BENCH_SMALL=1 leaves out n = 100,000. Given the Windows build's folder second, bench/windows.sh times its
# program under Wine against the minimal Win32 program of the same work, and counts their NT calls.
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
trap 'rm -rf "$work" "$shm"' EXIT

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
# make_case <n> <library|services> <folder>: the setup folder with its pack and a template of the old
# installation under <folder>; sets setup, target and prepare, and the drives.
make_case() {
  local n=$1 layout=$2 base=$3
  setup=$base/setup
  mkdir -p "$setup/bin"
  ln -s "$(command -v tar)" "$setup/bin/tar"
  local staging=$base/staging
  local content=$staging/mx5300alfa/services/tamborels
  [[ $layout == library ]] && content+=/designs
  "$bin/bench_files" "$sample" "$content" "$n" new- .jpg
  "$bin/bench_files" "$sample" "$content/Masks" 4 mask- .jpg
  tar -C "$staging" -cf "$setup/pack.tar" mx5300alfa
  rm -rf "$staging"
  "$bin/bench_files" "$sample" "$base/old" $((n / 4)) old- .jpg
  if [[ $layout == library ]]; then target=Mervadex/Library/Tamborels; else target=Photo/Apps/Zumix/services/tamborels; fi
  export TAMBORELS_DRIVE_D=$base/D TAMBORELS_DRIVE_S=$setup
  prepare=("$here/prepare.sh" "$base/D" "$target" "$base/old")
}

runs_for() { case $1 in 1000) echo 10 ;; 10000) echo 5 ;; *) echo 3 ;; esac; }
rounds_for() { case $1 in 1000) echo 10 ;; *) echo 7 ;; esac; }
for n in "${sizes[@]}"; do
  for layout in library services; do
    echo "== whole installation, $layout layout, n = $n"
    base=$work/install-$layout-$n
    make_case "$n" "$layout" "$base"
    installer=("$bin/bench_install" 'S:\tamborels-setup')
    shell=("$here/install.sh" "$setup" "$base/D/$target" "$layout")

    # Peak memory of each, and the same drive after both.
    "${prepare[@]}"
    /usr/bin/time -v "${installer[@]}" 2>"$out/memory-$layout-$n.txt"
    # The receipt is the program's own record of the pack, which the script does not write.
    (cd "$base/D" && find . | grep -v '/tamborels-pack-[0-9a-f]*\.receipt$' | sort) >"$base/after-installer"
    "${prepare[@]}"
    /usr/bin/time -v "${shell[@]}" 2>"$out/memory-shell-$layout-$n.txt"
    (cd "$base/D" && find . | sort) >"$base/after-shell"
    if ! diff -q "$base/after-installer" "$base/after-shell" >/dev/null; then
      echo "warning: the installer and the shell script leave different drives ($layout, n = $n)" | tee "$out/differ-$layout-$n.txt"
      diff "$base/after-installer" "$base/after-shell" | head -20 || true
    fi

    # The program, tar alone unpacking the same pack on the same drive, and the script, in paired rounds,
    # interleaved, the drive recreated and synced untimed before each run; the machine's load read
    # before and after.
    scratch=$base/D/tar-alone
    tar_alone=(tar -C "$scratch" -xf "$setup/pack.tar")
    cut -d' ' -f1-3 /proc/loadavg >"$out/load-$layout-$n.txt"
    python3 "$here/paired.py" "$(rounds_for "$n")" "${prepare[*]} && mkdir -p $scratch && sync" \
      "$out/install-$layout-$n.json" \
      tamborels "${installer[0]} '${installer[1]}'" tar "${tar_alone[*]}" shell "${shell[*]}"
    cut -d' ' -f1-3 /proc/loadavg >>"$out/load-$layout-$n.txt"

    if [[ $layout == library ]]; then
      # /VERIFY of the pack in place (the real program beside the archive), beside tar's own listing of
      # the archive: verifying reads it once too, and every file of the target.
      "${prepare[@]}"
      "${installer[@]}"
      cp "$bin/tamborels-setup" "$bin/libTavrelLib10.so" "$setup/"
      hyperfine -N --warmup 1 --runs "$(runs_for "$n")" --export-json "$out/verify-$n.json" \
        -n verify "$setup/tamborels-setup /VERIFY" \
        -n listing "tar -tf $setup/pack.tar"
    fi
    rm -rf "$base"
  done
done

# One installation of a pack of 1,000,000 files, for its peak memory (left out with the 100,000 case,
# or with BENCH_MILLION=0).
if [[ " ${sizes[*]} " == *" 100000 "* && ${BENCH_MILLION:-1} != 0 ]]; then
  echo "== whole installation, library layout, n = 1000000, once"
  make_case 1000000 library "$work/install-million"
  "${prepare[@]}"
  sync
  /usr/bin/time -v "$bin/bench_install" 'S:\tamborels-setup' 2>"$out/memory-library-1000000.txt"
  rm -rf "$work/install-million"
fi

# The Windows program under Wine against the same work in the simplest Win32 calls.
if [[ -n $windows_build ]]; then
  "$here/windows.sh" "$build" "$windows_build" "$out" "$work"
fi

# The single operations, each beside its tool.
echo "== single operations"
TAMBORELS_DRIVE_B=$work TAMBORELS_DRIVE_M=$shm BENCH_SIZES="${sizes[*]}" \
  "$bin/bench_ops" --benchmark_out="$out/ops.json" --benchmark_out_format=json

python3 "$here/table.py" "$out" | tee "$out/results.md"
echo "Written: $out/results.md"
