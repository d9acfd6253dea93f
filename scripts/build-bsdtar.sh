#!/usr/bin/env bash
# Builds bin/tar.exe of the Windows program: bsdtar from Debian's own source package of libarchive,
# cross-built with mingw-w64 into one static program (no compression libraries: the packs are plain
# tar), with a manifest of its own (the one CMake makes from installer/tar.manifest.in); and the static
# libarchive, which the setup links to read each archive's member names before tar unpacks it. The
# source comes through a source list of this build's own, derived from the machine's apt sources, so no
# address is written into the tree. Usage: build-bsdtar.sh <build folder> <manifest>; the program lands
# in <build folder>/bin/tar.exe, the library and its two headers in <build folder>/libarchive/, and a
# second run finds them there.
set -euo pipefail

build=$(realpath "${1:?usage: build-bsdtar.sh <build folder> <manifest>}")
manifest=$(realpath "${2:?usage: build-bsdtar.sh <build folder> <manifest>}")
source_tree=$(cd "$(dirname "$0")/.." && pwd)
out=$build/bin/tar.exe
library=$build/libarchive
our_patch=$source_tree/scripts/bsdtar-buffered-listing.patch
# Built already, and from this script, our patch and the manifest as they stand.
[[ -x $out && -f $library/libarchive.a && -f $library/include/archive_entry.h && $out -nt $0 && $out -nt $our_patch &&
  $out -nt $manifest ]] && exit 0

work=$build/bsdtar
apt=$work/apt
mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial" "$work/source"
: >"$apt/sources.list"

# The machine's Debian sources, as deb-src.
for sources in /etc/apt/sources.list.d/*.sources; do
  [[ -f $sources ]] || continue
  grep -q 'debian' "$sources" || continue
  sed -e 's/^Types: deb$/Types: deb-src/' "$sources" >"$apt/parts/$(basename "$sources")"
done
if [[ -f /etc/apt/sources.list ]]; then
  sed -n -e 's/^deb \(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list >"$apt/sources.list"
fi
options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
         -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "Debug::NoLocking=1")
apt-get "${options[@]}" -qq update
(cd "$work/source" && apt-get "${options[@]}" -qq source --download-only libarchive)

# Unpacked with Debian's own patches applied: its security fixes are part of the package. apt has
# checked every file against the archive's signed index, so dpkg-source need not check again.
rm -rf "$work/tree"
dpkg-source --no-check -x "$work"/source/libarchive_*.dsc "$work/tree" >"$work/unpack.log"
# Our own patch, beside Debian's: bsdtar writes the listing of xvf to stderr, unbuffered and flushed
# after each name, which on Windows is a round trip to the hidden console per piece of a line. With one
# buffer of 64 KiB the listing costs a write per few kilobytes; everything still reaches stderr at exit.
patch -d "$work/tree" -p1 --quiet <"$our_patch"

# A step's log, shown when the step fails.
logged() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || { tail -n 30 "$log"; echo "build-bsdtar.sh: failed; the whole log is $log" >&2; exit 1; }
}

cd "$work/tree"
# Debian's patches touch Makefile.am and configure.ac only for libarchive's own tests and its pkg-config
# file; the generated files of the release serve bsdtar as they are, so they stay newer than their
# sources and make does not ask for the autotools.
touch aclocal.m4
touch configure Makefile.in config.h.in
# Through ccache when it is there, keyed by paths inside the unpacked tree, as the other builds are.
compiler=x86_64-w64-mingw32-gcc-posix
if command -v ccache >/dev/null; then
  compiler="ccache $compiler"
  export CCACHE_BASEDIR=$work/tree CCACHE_NOHASHDIR=true
fi
logged "$work/configure.log" ./configure --host=x86_64-w64-mingw32 CC="$compiler" CFLAGS=-O2 \
  --enable-static --disable-shared \
  --enable-bsdtar=static --disable-bsdcpio --disable-bsdcat --disable-acl --disable-xattr \
  --without-zlib --without-bz2lib --without-libb2 --without-iconv --without-lz4 --without-zstd \
  --without-lzma --without-cng --without-openssl --without-xml2 --without-expat --without-mbedtls \
  --without-nettle
# The manifest goes in as a resource of the program's own: UTF-8 as its 8-bit code page, so that the
# archive's name and its members' names reach it whole from the setup's command line, and long paths.
printf '1 24 "%s"\n' "$manifest" >"$work/tar.rc"
x86_64-w64-mingw32-windres -O coff -i "$work/tar.rc" -o "$work/tar-manifest.o"
# The program's objects alone take it: libtool builds a library from libtool objects only.
logged "$work/make.log" make -j2 bsdtar.exe \
  bsdtar_LDADD="libarchive.la libarchive_fe.la $work/tar-manifest.o"
mkdir -p "$build/bin" "$library/include"
x86_64-w64-mingw32-strip -o "$out" bsdtar.exe
cp .libs/libarchive.a "$library/"
cp libarchive/archive.h libarchive/archive_entry.h "$library/include/"
