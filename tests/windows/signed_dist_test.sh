#!/usr/bin/env bash
# The signed setup folder of `make dist`, with a throw-away code-signing certificate: each of the three
# program files verifies against it and names its signer, a file changed afterwards does not, the
# password appears in no output, a wrong password or a dead time-stamp server writes no zip (nor leaves
# an older one), an unsigned run says so, and the signed program installs a pack under Wine.
# Needs the Windows build's tamborels-setup.exe, TavrelLib10.dll and tar.exe (the windows preset builds
# every target before its tests). Exits 77 (skipped) when a tool is missing.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/../support/test-script.sh"
source "$here/../../scripts/wine-env.sh"
source "$here/../gui/sample-installation.sh"

expect_arguments 1 "<build folder of the Windows program>" "$@"
need_tools openssl osslsigncode wine zip unzip tar
build=$(realpath "$1")
dist=$here/../../scripts/windows-dist.sh
make_scratch
on_exit wine_unmap_drives

# A self-signed code-signing certificate for two days, in a PKCS#12 file of today's defaults, its
# password random and in a file.
signer="Tamborels Test Signer"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$signer" -keyout "$work/key.pem" \
  -out "$work/cert.pem" -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
  2>/dev/null
openssl rand -hex 16 >"$work/password.txt"
password=$(cat "$work/password.txt")
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/signer.pfx" \
  -passout "file:$work/password.txt"

# Runs windows-dist.sh with the environment settings given first, into the zip file given last; its
# output goes to $work/<zip name>.txt, its exit code is printed.
run_dist() {
  local zip=${*: -1} status=0
  env -u SIGN_PFX -u SIGN_PASS_FILE -u SIGN_TIMESTAMP "${@:1:$#-1}" "$dist" "$build" "$work/$zip" \
    >"$work/$zip.txt" 2>&1 || status=$?
  echo "$status"
}

status=$(run_dist SIGN_PFX="$work/signer.pfx" SIGN_PASS_FILE="$work/password.txt" signed.zip)
[[ $status -eq 0 ]] || fail "the signed run ended with $status: $(cat "$work/signed.zip.txt")"
grep -q '^Unsigned' "$work/signed.zip.txt" && fail "the signed run says it is unsigned"
setup=$work/S/signed/tamborels-setup
mkdir -p "$work/S"
unzip -q "$work/signed.zip" -d "$work/S/signed"
for file in tamborels-setup.exe TavrelLib10.dll bin/tar.exe; do
  osslsigncode verify -in "$setup/$file" -CAfile "$work/cert.pem" >"$work/verify.txt" 2>&1 ||
    fail "$file does not verify: $(cat "$work/verify.txt")"
  grep -q "Subject: /CN=$signer" "$work/verify.txt" || fail "$file does not name its signer: $(cat "$work/verify.txt")"
done
grep -qxF "These three program files are signed by \"$signer\"."$'\r' "$setup/README.txt" ||
  fail "README.txt does not name the signer: $(grep -a "program files are" "$setup/README.txt")"

# One byte of the program's code changed after signing: the signature no longer holds.
cp "$setup/tamborels-setup.exe" "$work/changed.exe"
byte=$(od -An -tu1 -j 4096 -N 1 "$work/changed.exe" | tr -d ' ')
printf "\\$(printf %03o $((byte ^ 1)))" | dd of="$work/changed.exe" bs=1 seek=4096 conv=notrunc status=none
osslsigncode verify -in "$work/changed.exe" -CAfile "$work/cert.pem" >/dev/null 2>&1 &&
  fail "a program changed after signing still verifies"

# A wrong password, or a time-stamp server that answers nothing: the run fails, saying why, and leaves
# no zip, not even one of an earlier run. $1 names the case, the rest are its settings.
expect_no_zip() {
  local case=$1 status
  shift
  cp "$work/signed.zip" "$work/failed.zip"
  status=$(run_dist SIGN_PFX="$work/signer.pfx" "$@" failed.zip)
  [[ $status -ne 0 ]] || fail "$case: the run succeeded"
  [[ ! -e $work/failed.zip ]] || fail "$case: a zip is left"
  grep -q "no zip written" "$work/failed.zip.txt" || fail "$case: the run does not say why: $(cat "$work/failed.zip.txt")"
  cat "$work/failed.zip.txt" >>"$work/failed-runs.txt"
}
openssl rand -hex 16 >"$work/wrong.txt"
expect_no_zip "a wrong password" SIGN_PASS_FILE="$work/wrong.txt"
expect_no_zip "a dead time-stamp server" SIGN_PASS_FILE="$work/password.txt" SIGN_TIMESTAMP=http://127.0.0.1:9/

# Unsigned: one line says so, and the program carries no signature.
status=$(run_dist unsigned.zip)
[[ $status -eq 0 ]] || fail "the unsigned run ended with $status: $(cat "$work/unsigned.zip.txt")"
[[ $(grep -c '^Unsigned: .*set SIGN_PFX and SIGN_PASS_FILE' "$work/unsigned.zip.txt") -eq 1 ]] ||
  fail "the unsigned run does not say so in one line: $(cat "$work/unsigned.zip.txt")"
unzip -q "$work/unsigned.zip" -d "$work/unsigned"
osslsigncode verify -in "$work/unsigned/tamborels-setup/tamborels-setup.exe" >/dev/null 2>&1 &&
  fail "the unsigned program verifies"

grep -qF "$password" "$work"/*.txt --exclude=password.txt &&
  fail "the password appears in an output: $(grep -lF "$password" "$work"/*.txt --exclude=password.txt)"

# The signed program, its DLL and tar.exe at work: /VERYSILENT installs a pack from the unzipped folder.
make_sample_pack "$setup/pack.tar"
drive=$work/D
make_old_installation "$drive"
wine_open_prefix "$build"
wine_map_drive s "$work/S"
wine_map_drive d "$drive"
status=0
env -u DISPLAY timeout 120 wine 'S:\signed\tamborels-setup\tamborels-setup.exe' /VERYSILENT \
  >"$work/wine.log" 2>&1 </dev/null 9>&- || status=$?
[[ $status -eq 0 ]] || fail "the signed program ended with $status: $(cat "$work/wine.log")"
expect_sample_installed "$drive" "$setup/pack.tar"

# README.txt tells of every switch and exit code that the program's /? lists.
env -u DISPLAY timeout 60 wine 'S:\signed\tamborels-setup\tamborels-setup.exe' /VERYSILENT /? \
  >"$work/help.out" 2>&1 </dev/null 9>&- || fail "/? ended with an error: $(cat "$work/help.out")"
readme=$(tr -d '\r' <"$setup/README.txt")
listed=0
while read -r word; do
  listed=$((listed + 1))
  if [[ $word == /* ]]; then
    grep -qwF -- "$word" <<<"$readme" || fail "README.txt does not tell of the switch $word"
  else
    grep -qE "^ *$word  " <<<"$readme" || fail "README.txt does not tell of the exit code $word"
  fi
done < <(tr -d '\r' <"$work/help.out" | grep -oE '^(/[A-Z?-]+|[0-9]+) ' | tr -d ' ')
[[ $listed -ge 15 ]] || fail "/? listed only $listed switches and exit codes: $(cat "$work/help.out")"

echo "PASS: the three signed files verify and name \"$signer\", a changed one fails, a wrong password or time-stamp server writes no zip, an unsigned run says so, and the signed program installs under Wine; README.txt tells of every switch and exit code of /?"
