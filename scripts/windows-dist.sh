#!/usr/bin/env bash
# Writes <build>/dist/tamborels-setup-windows.zip (or the zip file given second): the setup folder that
# a pack maker ships, made of the Windows build's program, its DLL and bin\tar.exe, without their debug
# information, and a README.txt. The archives are the pack maker's.
set -euo pipefail

build=$(realpath "${1:?usage: windows-dist.sh <Windows build folder> [zip file]}")
zip_file=$(realpath -m "${2:-$build/dist/tamborels-setup-windows.zip}")
for file in tamborels-setup.exe TavrelLib10.dll tar.exe; do
  [[ -f $build/bin/$file ]] || { echo "windows-dist.sh: $build/bin/$file is missing: run make windows" >&2; exit 1; }
done

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
folder=$staging/tamborels-setup
mkdir -p "$folder/bin"
for file in tamborels-setup.exe TavrelLib10.dll; do
  x86_64-w64-mingw32-strip -o "$folder/$file" "$build/bin/$file"
done
cp "$build/bin/tar.exe" "$folder/bin/"
# Windows line ends: the file is read in Notepad.
sed 's/$/\r/' >"$folder/README.txt" <<'TEXT'
Tamborels V2 Setup
==================

This folder is the setup of a Tamborels V2 content pack.

For the pack maker: put the pack's archives (*.tar, each holding the folder
mx5300alfa\services\tamborels with its JPEG files, "designs" and "Masks")
into this folder, beside tamborels-setup.exe, and ship the whole folder.

For the user: start tamborels-setup.exe and click "Next >>". The setup finds
the Tamborels folder on drive D: (or install into the folder you type), moves
the old JPEG files and the "Masks" folder into the backup folder beside it
(its name ends in _OLD; nothing already there is replaced), and unpacks each
archive with bin\tar.exe. A message tells you where the old files went, and
which archive, if any, could not be installed.

For a roll-out to many machines: tamborels-setup.exe /VERYSILENT (no window;
/SILENT shows only the progress window), /DIR="D:\Folder" (the target folder)
and /LOG="C:\Logs\tamborels.log" (a log of the run); tamborels-setup.exe /?
lists them. The exit code: 0 installed, 1 no archives, 2 target folder
missing, 3 target not ready (old content not backed up, another setup at
work, or its unpacking folder blocked; nothing installed), 4 some archives
not installed, 5 bad switches, 6 cancelled by the user.

Keep the three program files together: tamborels-setup.exe needs
TavrelLib10.dll beside it and bin\tar.exe below it.

bin\tar.exe is bsdtar of libarchive (BSD licence), built from Debian's
libarchive source package.
TEXT

mkdir -p "$(dirname "$zip_file")"
rm -f "$zip_file"
(cd "$staging" && zip -q -r -X "$zip_file" tamborels-setup)
echo "Wrote $zip_file:"
unzip -l "$zip_file"
