#!/usr/bin/env bash
# Writes <build>/dist/tamborels-setup-windows.zip (or the zip file given second): the setup folder that
# a pack maker ships, made of the Windows build's program, its DLL and bin\tar.exe, without their debug
# information, and README.txt (from dist-README.txt beside this script). The archives are the pack maker's.
#
# Signing: with SIGN_PFX (a PKCS#12 file holding a code-signing certificate and its key) and
# SIGN_PASS_FILE (a file holding its password) in the environment, osslsigncode signs the three program
# files with Authenticode; with SIGN_TIMESTAMP (the address of an RFC 3161 time-stamp server) too, their
# signatures carry a time stamp and stay valid after the certificate expires. The password is read
# from its file only, never passed on a command line. Signing comes after stripping, which would break
# a signature.
set -euo pipefail
here=$(dirname "$(realpath "$0")")

build=$(realpath "${1:?usage: windows-dist.sh <Windows build folder> [zip file]}")
zip_file=$(realpath -m "${2:-$build/dist/tamborels-setup-windows.zip}")
partial=$zip_file.partial
# A zip of an earlier run must not pass for this run's when this run fails.
rm -f "$zip_file" "$partial"
staging=$(mktemp -d)
trap 'rm -rf "$staging" "$partial"' EXIT
fail() {
  echo "windows-dist.sh: $*" >&2
  exit 1
}

for file in tamborels-setup.exe TavrelLib10.dll tar.exe; do
  [[ -f $build/bin/$file ]] || fail "$build/bin/$file is missing: run make windows"
done

pfx=${SIGN_PFX:-}
pass_file=${SIGN_PASS_FILE:-}
timestamp=${SIGN_TIMESTAMP:-}
if [[ -n $pfx ]]; then
  [[ -f $pfx && -r $pfx ]] ||
    fail "SIGN_PFX=$pfx is not a readable file: give the PKCS#12 file (.pfx) of the code-signing certificate and its key"
  [[ -n $pass_file ]] ||
    fail "SIGN_PFX is set but SIGN_PASS_FILE is not: give the file holding the certificate's password (make dist SIGN_PFX=<pfx> SIGN_PASS_FILE=<file>)"
  [[ -f $pass_file && -r $pass_file ]] ||
    fail "SIGN_PASS_FILE=$pass_file is not a readable file: give the file holding the certificate's password"
  for tool in osslsigncode openssl; do
    command -v "$tool" >/dev/null || fail "signing needs $tool: run make deps"
  done
elif [[ -n $pass_file || -n $timestamp ]]; then
  fail "SIGN_PASS_FILE and SIGN_TIMESTAMP sign only with SIGN_PFX, the certificate: set it too, or neither"
fi

# The common name of the certificate's subject (the whole subject when it has none), for README.txt.
# Reading it proves the password before anything is signed.
signer_name() {
  local certificate subject
  # Files written by older tools use ciphers that OpenSSL 3 keeps in its legacy provider.
  certificate=$(openssl pkcs12 -in "$pfx" -passin "file:$pass_file" -nokeys -clcerts 2>"$staging/openssl.txt" ||
    openssl pkcs12 -legacy -in "$pfx" -passin "file:$pass_file" -nokeys -clcerts 2>>"$staging/openssl.txt") ||
    return 1
  subject=$(openssl x509 -noout -subject -nameopt sep_multiline,utf8 <<<"$certificate" 2>>"$staging/openssl.txt") ||
    return 1
  local name
  name=$(sed -n 's/^ *CN=//p' <<<"$subject" | head -n 1)
  echo "${name:-$(sed -n 's/^ \+//p' <<<"$subject" | paste -sd ',')}"
}

# Signs the PE file $1 into $2.
sign() {
  local options=(-pkcs12 "$pfx" -readpass "$pass_file" -h sha256 -n "Tamborels V2 Setup")
  [[ -z $timestamp ]] || options+=(-ts "$timestamp")
  osslsigncode sign "${options[@]}" -in "$1" -out "$2" >"$staging/osslsigncode.txt" 2>&1 || {
    sed 's/^/  /' "$staging/osslsigncode.txt" >&2
    fail "signing $(basename "$2") failed${timestamp:+ (time-stamp server $timestamp)}: no zip written"
  }
}

signer=
if [[ -n $pfx ]]; then
  signer=$(signer_name) || {
    # Both attempts fail alike on a wrong password: its message once.
    awk '!seen[$0]++ { print "  " $0 }' "$staging/openssl.txt" >&2
    fail "cannot read the certificate in $pfx with the password in $pass_file (a wrong password?): no zip written"
  }
fi

plain=$staging/plain
folder=$staging/tamborels-setup
mkdir -p "$plain" "$folder/bin"
for file in tamborels-setup.exe TavrelLib10.dll; do
  x86_64-w64-mingw32-strip -o "$plain/$file" "$build/bin/$file"
done
cp "$build/bin/tar.exe" "$plain/"
for file in tamborels-setup.exe TavrelLib10.dll bin/tar.exe; do
  if [[ -n $pfx ]]; then
    sign "$plain/$(basename "$file")" "$folder/$file"
  else
    cp "$plain/$(basename "$file")" "$folder/$file"
  fi
done

if [[ -n $pfx ]]; then
  signature="These three program files are signed by \"$signer\"."
else
  signature="These three program files are not signed."
fi
grep -qx '@SIGNATURE@' "$here/dist-README.txt" || fail "$here/dist-README.txt has no line @SIGNATURE@"
# Windows line ends: the file is read in Notepad.
while IFS= read -r line || [[ -n $line ]]; do
  [[ $line == '@SIGNATURE@' ]] && line=$signature
  printf '%s\r\n' "$line"
done <"$here/dist-README.txt" >"$folder/README.txt"

mkdir -p "$(dirname "$zip_file")"
# Written whole under another name first, so that an interrupted run leaves no zip behind.
(cd "$staging" && zip -q -r -X "$partial" tamborels-setup)
mv -f "$partial" "$zip_file"
echo "Wrote $zip_file:"
unzip -l "$zip_file"
if [[ -n $pfx ]]; then
  printf 'Signed by "%s"%s: tamborels-setup.exe, TavrelLib10.dll, bin\\tar.exe\n' "$signer" \
    "${timestamp:+, time-stamped by $timestamp}"
else
  echo "Unsigned: the program files carry no signature; set SIGN_PFX and SIGN_PASS_FILE to sign them"
fi
