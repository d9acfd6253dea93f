#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
set -euo pipefail

packages=(g++ make cmake googletest libgtest-dev libgmock-dev libfltk1.3-dev xvfb xdotool imagemagick tar)
# The demo's screenshots: openbox draws each window's title bar and frame, x11-utils measures them.
packages+=(openbox x11-utils)
# The setup reads the member names of each archive before tar unpacks it.
packages+=(libarchive-dev)
# Names compare as NTFS compares them: the build makes its upper-case table from Unicode's own data
# (UnicodeData.txt), for the Linux program and for the Windows tests that check the system against it.
packages+=(unicode-data)
# The demo's pictures are labelled in DejaVu Sans: ImageMagick's default font comes only with recommended packages.
packages+=(fonts-dejavu-core)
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
# The fuzz targets: clang, and libFuzzer with the sanitizer runtimes (only recommended by clang, so named).
packages+=(clang libclang-rt-14-dev)
# `deps.sh bench`: what the benchmarks need besides.
[[ ${1:-} == bench ]] && packages+=(libbenchmark-dev hyperfine time python3)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
