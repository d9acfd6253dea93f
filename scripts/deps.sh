#!/usr/bin/env bash
# Installs the Debian packages that are missing, for what the argument names:
#   run    building the Linux program and running its demo (`make run`)
#   test   that and every test: GoogleTest, the Windows build under Wine, the fuzz targets, the playbook
#   bench  that and the benchmarks
#   mutants  that of test and the planted faults' runner (tests/mutants)
# apt's own output goes to a log, shown only when it fails.
set -euo pipefail
need=${1:-test}
case $need in run | test | bench | mutants) ;; *) echo "usage: $0 [run|test|bench|mutants]" >&2; exit 2 ;; esac

# Running: the compiler and the build, FLTK for the windows, and what the demo uses to drive the
# program under an X server of its own and to draw and photograph it.
packages=(g++ make cmake libfltk1.3-dev xvfb xdotool imagemagick tar)
# The demo's screenshots: openbox draws each window's title bar and frame, x11-utils measures them.
packages+=(openbox x11-utils)
# The setup reads the member names of each archive before tar unpacks it.
packages+=(libarchive-dev)
# Names compare as NTFS compares them: the build makes its upper-case table from Unicode's own data
# (UnicodeData.txt), for the Linux program and for the Windows tests that check the system against it.
packages+=(unicode-data)
# The demo's pictures are labelled in DejaVu Sans: ImageMagick's default font comes only with recommended packages.
packages+=(fonts-dejavu-core)

if [[ $need != run ]]; then
  packages+=(googletest libgtest-dev libgmock-dev)
  # The Windows program's compiler (the posix thread model, for std::thread and friends), and Wine,
  # which runs its tests here, with Wine's own fonts (those of the Windows layout, "MS Sans Serif" among them).
  packages+=(g++-mingw-w64-x86-64-posix wine wine64 fonts-wine)
  # Its bin\tar.exe: bsdtar, built from Debian's source package of libarchive with its patches and ours applied.
  packages+=(dpkg-dev patch)
  # `make dist` packs the Windows setup folder into a zip.
  packages+=(zip unzip)
  # `make dist SIGN_PFX=...` signs its program files with Authenticode, and reads the signer from the certificate.
  packages+=(osslsigncode openssl)
  # The roll-out playbook of docs/deploy and its test: Ansible's core alone, no collection.
  packages+=(ansible-core)
  # The four builds of `make test` compile through ccache (cmake/CompilerCache.cmake), bsdtar's too.
  packages+=(ccache)
  # The fuzz targets: clang, and libFuzzer with the sanitizer runtimes (only recommended by clang, so named).
  packages+=(clang libclang-rt-14-dev)
fi
[[ $need == bench ]] && packages+=(libbenchmark-dev hyperfine time python3)
# The planted faults' runner builds its scratch copies with Ninja, driven from Python.
[[ $need == mutants ]] && packages+=(ninja-build python3)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

log=$(mktemp --tmpdir tamborels-deps.XXXXXX.log)
echo "Installing ${#missing[@]} Debian packages (apt's output in $log): ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
if ! { "${sudo[@]}" apt-get update -qq && "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; } \
  >"$log" 2>&1; then
  echo "Installing the packages failed; the end of $log:" >&2
  tail -n 30 "$log" >&2
  exit 1
fi
rm -f "$log"
