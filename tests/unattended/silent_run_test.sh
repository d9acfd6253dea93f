#!/usr/bin/env bash
# The real program run unattended, with no display at all: /VERYSILENT installs a pack and ends with 0,
# one named outside code page 1252 too, a missing /DIR folder ends with 2, each kind of pack that could
# never install ends with 7 and touches nothing, each with a complete log;
# started where no one sees its windows, it ends with 5; /? prints the switches and touches nothing.
# Given tamborels-setup.exe, the Windows program does the same under Wine (its /? opens a box instead).
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/../support/test-script.sh"
source "$here/../../scripts/wine-env.sh"
source "$here/../gui/sample-installation.sh"

expect_arguments 1 "<tamborels-setup or tamborels-setup.exe>" "$@"
program=$(realpath "$1")
windows=$([[ $program == *.exe ]] && echo yes || echo no)
make_scratch
on_exit wine_unmap_drives

# The setup folder, in a path with blanks: the program, its library, bin/tar and one pack. The Windows
# program finds it on S:, the Linux one where it lies.
setup="$work/setup files"
content=$work/pack/mx5300alfa/services/tamborels
mkdir -p "$setup/bin" "$content/designs"
if [[ $windows == yes ]]; then
  cp "$program" "$(dirname "$program")/TavrelLib10.dll" "$setup/"
  cp "$(dirname "$program")/tar.exe" "$setup/bin/"
  wine_open_prefix "$(dirname "$(dirname "$program")")"
  wine_map_drive s "$work"
  logs='S:\'
else
  cp "$program" "$(dirname "$program")/libTavrelLib10.so" "$setup/"
  ln -s "$(command -v tar)" "$setup/bin/tar"
  logs="$work/"
fi
echo "new rose" >"$content/designs/rose.jpg"
echo "new cover" >"$content/cover.jpg"
tar -C "$work/pack" -cf "$setup/pack.tar" mx5300alfa

# Drive D: with an older installation in the library folder.
drive=$work/D
library=$drive/Mervadex/Library/Tamborels
make_old_installation "$drive"

# Runs the setup with no display and drive D: on the work folder; prints its exit code.
run_setup() {
  local status=0
  if [[ $windows == yes ]]; then
    wine_map_drive d "$drive"
    env -u DISPLAY timeout 120 wine 'S:\setup files\tamborels-setup.exe' "$@" \
      >"$work/out.txt" 2>"$work/err.txt" </dev/null 9>&- || status=$?
  else
    env -u DISPLAY TAMBORELS_DRIVE_D="$drive" timeout 60 "$setup/tamborels-setup" "$@" \
      >"$work/out.txt" 2>"$work/err.txt" </dev/null || status=$?
  fi
  echo "$status"
}

# Waits up to ten seconds for a line matching the extended regular expression $2 in the log $1.
wait_for_line() {
  for _ in $(seq 100); do
    grep -qE "$2" "$1" 2>/dev/null && return
    sleep 0.1
  done
}

# A complete log: every line stamped, the first naming the switches, the last the exit code.
# The log's last line after a start that was refused, whichever of its causes.
refused_start="Exit code 5: the start was refused: a switch the setup does not understand, an install log it cannot or may not write (one among what the run moves or places), or windows where no one can see them; nothing changed"

expect_log() {
  local log=$1 switches=$2 last=$3
  [[ -s $log ]] || fail "no log at $log"
  grep -vqE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3} ' "$log" &&
    fail "a log line without its time: $(grep -vE '^[0-9]{4}-' "$log" | head -1)"
  [[ $(head -1 "$log") == *" started with $switches" ]] || fail "the log's first line: $(head -1 "$log")"
  [[ $(tail -1 "$log") == *" $last" ]] || fail "the log's last line: $(tail -1 "$log"), expected $last"
}

status=$(run_setup /VERYSILENT "/LOG=${logs}install log.txt")
[[ $status -eq 0 ]] || fail "/VERYSILENT ended with $status: $(cat "$work/err.txt")"
expect_log "$work/install log.txt" "/VERYSILENT \"/LOG=${logs}install log.txt\"" "Exit code 0: installed"
library_text='D:\Mervadex\Library\Tamborels\'
# Unpacked in the run's own folder and held against the checks, then committed whole.
grep -qF "Archive pack.tar: unpacked in ${library_text}.tamborels-unpacking\1\ as the checks read it" \
  "$work/install log.txt" || fail "the log does not say where pack.tar was unpacked: $(cat "$work/install log.txt")"
grep -qF "The pack is in place in $library_text" "$work/install log.txt" ||
  fail "the log does not say that the pack is in place: $(cat "$work/install log.txt")"
[[ ! -e $library/.tamborels-unpacking ]] || fail "the run left its private folder"
[[ $(cat "$library/rose.jpg") == "new rose" ]] || fail "the pack's design did not arrive"
[[ ! -e $library/cover.jpg ]] || fail "the library folder took more than the designs"
[[ $(cat "$library"_OLD/rose.jpg) == "old rose" ]] || fail "the old design is not in the backup folder"
[[ $(cat "$library"_OLD/Masks/square.png) == "old mask" ]] || fail "the old Masks folder is not in the backup folder"
[[ -z $(ls -A "$library" | grep -v -e '^rose.jpg$' -e '^tamborels-pack-[0-9a-f]\{16\}\.receipt$' || true) ]] ||
  fail "the library folder holds more: $(ls -A "$library")"
receipt=$(cd "$library" && ls tamborels-pack-*.receipt)
grep -qxF "archive: $(sha256sum "$setup/pack.tar" | cut -d' ' -f1) $(stat -c %s "$setup/pack.tar") pack.tar" \
  "$library/$receipt" || fail "the receipt does not name pack.tar with its size and SHA-256: $(cat "$library/$receipt")"

# /VERIFY: the pack in place says so on standard output with 0; with one of its files changed, it
# names that file with 8. Neither run changes anything on drive D:, not even an access time.
# A folder's access time is left out: Linux hosts find each name of a path without regard to case
# by reading its folder, and a read folder may take the time of the read. Under Wine a file's is left
# out too: Wine does not keep the time that a handle asks Windows to keep, and its host's mount rule
# decides.
if [[ $windows == yes ]]; then
  drive_state() { (cd "$drive" && find . -printf '%p %s %T@\n' | sort); }
else
  drive_state() { (cd "$drive" && find . -printf '%p %s %T@\n' -type f -printf '%p %A@\n' | sort); }
fi
before=$(drive_state)
status=$(run_setup /VERIFY "/LOG=${logs}verify.txt")
[[ $status -eq 0 ]] || fail "/VERIFY of the pack in place ended with $status: $(cat "$work/out.txt" "$work/err.txt")"
[[ $(tr -d '\r' <"$work/out.txt") == "installed: ${receipt%.receipt} (1 archive, "*") in $library_text" ]] ||
  fail "/VERIFY printed: $(cat "$work/out.txt")"
[[ $before == "$(drive_state)" ]] || fail "/VERIFY changed drive D:: $(diff <(echo "$before") <(drive_state))"
expect_log "$work/verify.txt" "/VERIFY /LOG=${logs}verify.txt" "Exit code 0: installed"
echo "new rosE" >"$library/rose.jpg"
touch -d @1000000000 "$library/rose.jpg"
before=$(drive_state)
status=$(run_setup /verify)
[[ $status -eq 8 ]] || fail "/VERIFY of a changed pack ended with $status, expected 8"
[[ $(tr -d '\r' <"$work/out.txt") == "not installed: ${library_text}rose.jpg differs in content" ]] ||
  fail "/VERIFY of a changed pack printed: $(cat "$work/out.txt")"
[[ $before == "$(drive_state)" ]] || fail "/VERIFY changed drive D:: $(diff <(echo "$before") <(drive_state))"
echo "new rose" >"$library/rose.jpg"

# A pack whose archive and member names lie outside code page 1252 installs whole: the names reach tar
# as they are (on Windows through the UTF-8 code page of both programs' manifests).
greek=$work/greek/mx5300alfa/services/tamborels/designs
mkdir -p "$greek"
echo "omega rose" >"$greek/Ωμέγα ★ роза.jpg"
tar -C "$work/greek" -cf "$setup/Ωμέγα.tar" mx5300alfa
status=$(run_setup /VERYSILENT "/LOG=${logs}unicode.txt")
[[ $status -eq 0 ]] || fail "a pack named outside code page 1252 ended with $status: $(grep -h "Error\|not" "$work/unicode.txt")"
grep -q "Archive Ωμέγα.tar: unpacked in .* as the checks read it" "$work/unicode.txt" || fail "the log does not name Ωμέγα.tar: $(cat "$work/unicode.txt")"
[[ $(cat "$library/Ωμέγα ★ роза.jpg" 2>/dev/null) == "omega rose" ]] ||
  fail "the member named outside code page 1252 did not arrive whole: $(ls -A "$library")"
[[ $(cat "$library/rose.jpg") == "new rose" ]] || fail "the first pack's design is gone after the second run"
rm "$setup/Ωμέγα.tar"

status=$(run_setup -verysilent '/DIR=D:\Nowhere' "/LOG=${logs}missing.txt")
[[ $status -eq 2 ]] || fail "a missing /DIR folder ended with $status, expected 2"
expect_log "$work/missing.txt" "-verysilent /DIR=D:\\Nowhere /LOG=${logs}missing.txt" "Exit code 2: the target folder does not exist, or names none (empty, or a drive's root); nothing changed"

# A bare /LOG: a new log in the temporary folder (on Linux TMPDIR's, under Wine the prefix's), named
# first on standard error.
mkdir -p "$work/temp"
status=$(TMPDIR=$work/temp run_setup /VERYSILENT /LOG)
[[ $status -eq 0 ]] || fail "/VERYSILENT /LOG ended with $status: $(cat "$work/err.txt")"
# A Windows program ends its lines with CR LF.
first=$(head -1 "$work/err.txt" | tr -d '\r')
[[ $first =~ ^The\ install\ log\ is\ (.*\\Tamborels\ V2\ Setup\ Log\ [0-9]{4}-[0-9]{2}-[0-9]{2}\ \#[0-9]{3}\.txt)$ ]] ||
  fail "the first line on standard error does not name the log: $first"
if [[ $windows == yes ]]; then
  temp_log=$(wine winepath -u "${BASH_REMATCH[1]}" 2>/dev/null </dev/null 9>&-)
else
  temp_log=$work/temp/${BASH_REMATCH[1]##*\\}
fi
expect_log "$temp_log" "/VERYSILENT /LOG" "Exit code 0: installed"
rm "$temp_log"

# A pack that could never install is refused before anything is touched, with 7: each kind that a
# deployment meets, alone, on a drive D: that holds an old installation and no backup folder yet. Drive
# D: stays as it was, and so does the setup folder; no backup folder appears; the log says why, and its
# message names the archive. The installed drive and the pack wait aside meanwhile. The target folder's
# own time is left out: the run checks and unpacks the pack in a folder of its own inside the target,
# and a folder takes the time of the last name made or removed in it.
drive_and_setup() {
  (cd "$work" && find D "setup files" \( -path D/Mervadex/Library/Tamborels -printf '%p %s\n' \) -o -printf '%p %s %T@\n' |
    sort)
}
mv "$drive" "$work/installed D"
mv "$setup/pack.tar" "$work/pack.tar"
tar_file=$setup/bin/$([[ $windows == yes ]] && echo tar.exe || echo tar)
designs=mx5300alfa/services/tamborels/designs
refusal="refused before anything was touched"

# Writes the archive $1 of the setup folder from the members $2..., each a file holding its own name,
# in the order of their names (Tulip.jpg before tulip.jpg).
write_archive() {
  local archive=$1 staging member
  shift
  staging=$(mktemp -d "$work/staging.XXXXXX")
  for member in "$@"; do
    mkdir -p "$staging/$(dirname "$member")"
    echo "$member" >"$staging/$member"
  done
  (cd "$staging" && tar --sort=name -cf "$setup/$archive" -- *)
  rm -rf "$staging"
}

# Each kind of refusal writes its pack into the setup folder, or spoils bin/tar beside a good one, and
# sets `refused` to the archive that the message names and `reason` to the log's words for it.
an_archive_cut_off() {
  cp "$work/pack.tar" "$setup/good.tar"
  head -c 3000 "$work/pack.tar" >"$setup/cut.tar"
  refused=cut.tar reason="Archive cut.tar: $refusal, it cannot be read whole"
}
a_device_name() {
  write_archive devices.tar "$designs/rose.jpg" "$designs/aux.jpg"
  refused=devices.tar
  reason="Archive devices.tar: $refusal, its member $designs/aux.jpg has a name Windows cannot hold: a device name (AUX)"
}
a_superscript_device_name() {
  write_archive devices.tar "$designs/rose.jpg" "$designs/COM¹.jpg"
  refused=devices.tar
  reason="Archive devices.tar: $refusal, its member $designs/COM¹.jpg has a name Windows cannot hold: a device name (COM1)"
}
two_members_differing_only_in_case() {
  write_archive twins.tar "$designs/rose.jpg" "$designs/Tulip.jpg" "$designs/tulip.jpg"
  refused=twins.tar
  reason="Archive twins.tar: $refusal, its member $designs/tulip.jpg holds tulip.jpg where another holds Tulip.jpg"
}
no_top_folder() {
  write_archive other.tar elsewhere/services/tamborels/designs/odd.jpg
  refused=other.tar reason="Archive other.tar: $refusal, it holds no folder mx5300alfa"
}
a_tar_missing() {
  cp "$work/pack.tar" "$setup/pack.tar"
  mv "$tar_file" "$work/real-tar"
  refused=pack.tar
  reason='bin\tar cannot be started: The system cannot find the file specified (error 2). It is missing: extract the whole setup folder again, with its bin folder.'
}
a_tar_that_is_a_text() {
  cp "$work/pack.tar" "$setup/pack.tar"
  mv "$tar_file" "$work/real-tar"
  echo "this is a text, not a program" >"$tar_file"
  chmod +x "$tar_file"
  refused=pack.tar reason='bin\tar cannot be started: The program is not a valid Win32 application (error 193)'
}
# A tar that starts and fails as it unpacks, which no check before it can foresee: it unpacks in the
# run's own folder, so the pack is refused whole all the same. Under Wine gated_tar stands in, which
# ends at once with 2 when no test opens a gate for it.
a_tar_that_fails() {
  cp "$work/pack.tar" "$setup/pack.tar"
  mv "$tar_file" "$work/real-tar"
  if [[ $windows == yes ]]; then
    cp "$(dirname "$program")/gated_tar.exe" "$tar_file"
  else
    printf '#!/bin/sh\nexit 2\n' >"$tar_file"
    chmod +x "$tar_file"
  fi
  refused=pack.tar reason="Archive pack.tar: $refusal, tar ended with exit code 2"
}
# Of three archives, the one the run comes to last is cut off. The run takes them in the order that
# the folder lists them, by their names in capitals on every host (NTFS lists so, and the Linux layer
# lists as NTFS does); for these names that is the order of their bytes. The log's list of archives
# must end with it.
the_last_of_three_archives_cut_off() {
  local archive
  for archive in first second third; do write_archive "$archive.tar" "$designs/$archive.jpg"; done
  archive=$(LC_ALL=C ls "$setup" | grep '\.tar$' | tail -1)
  head -c 3000 "$work/pack.tar" >"$setup/$archive"
  refused=$archive reason="Archive $archive: $refusal, it cannot be read whole" listed_last=$archive
}

for kind in an_archive_cut_off a_device_name a_superscript_device_name two_members_differing_only_in_case \
  no_top_folder a_tar_missing a_tar_that_is_a_text a_tar_that_fails the_last_of_three_archives_cut_off; do
  case=${kind//_/ } listed_last=
  rm -rf "$drive"
  make_old_installation "$drive"
  "$kind"
  archives=$(cd "$setup" && ls -- *.tar)
  before=$(drive_and_setup)
  status=$(run_setup /VERYSILENT "/LOG=${logs}refused-$kind.txt")
  log=$work/refused-$kind.txt
  [[ $status -eq 7 ]] || fail "$case: the run ended with $status, expected 7: $(cat "$log")"
  expect_log "$log" "/VERYSILENT /LOG=${logs}refused-$kind.txt" \
    "Exit code 7: the pack cannot be installed (the archives beside the program could not be read to their end, or an archive failed the checks, or could not be copied or unpacked in the setup's private folder, before anything was changed); nothing changed"
  grep -qF "$reason" "$log" || fail "$case: the log does not say \"$reason\": $(cat "$log")"
  grep -qxE "[-0-9:. ]{23} Message: Error extracting Tar file: $refused" "$log" ||
    fail "$case: the log's message does not name $refused: $(cat "$log")"
  [[ -z $listed_last || $(grep -F "Archives in " "$log") == *", $listed_last" ]] ||
    fail "$case: the run does not come to $listed_last last: $(grep -F "Archives in " "$log")"
  for archive in $archives; do
    [[ $archive == "$refused" ]] && continue
    grep -qF "Archive $archive: $refusal" "$log" && fail "$case: the good archive $archive was refused too"
  done
  [[ $before == "$(drive_and_setup)" ]] || fail "$case: the run changed drive D: or the setup folder:
$(diff <(echo "$before") <(drive_and_setup))"
  [[ ! -e ${library}_OLD ]] || fail "$case: the run made a backup folder"
  rm "$setup"/*.tar
  if [[ -e $work/real-tar || -L $work/real-tar ]]; then
    rm -f "$tar_file"
    mv "$work/real-tar" "$tar_file"
  fi
done
rm -rf "$drive"
mv "$work/installed D" "$drive"
mv "$work/pack.tar" "$setup/pack.tar"

# Started without switches where no one sees its windows (a window station that is not visible, as
# SYSTEM's in session 0; on Linux no display), it ends at once with 5 instead of waiting for ever, says what
# to do on standard error and in its log, and touches nothing.
before=$(drive_and_setup)
if [[ $windows == yes ]]; then
  wine_map_drive d "$drive"
  status=0
  env -u DISPLAY timeout 120 wine "$(dirname "$program")/start-unseen.exe" 'S:\setup files\tamborels-setup.exe' \
    "/LOG=${logs}unseen.txt" >"$work/out.txt" 2>"$work/err.txt" </dev/null 9>&- || status=$?
  told="no one can see this setup's windows; run it with /VERYSILENT"
else
  status=$(run_setup "/LOG=${logs}unseen.txt")
  told="There is no display to show the setup's windows on. Start the setup with /VERYSILENT"
fi
[[ $status -eq 5 ]] || fail "a run without switches where no one sees its windows ended with $status, expected 5"
expect_log "$work/unseen.txt" "/LOG=${logs}unseen.txt" "$refused_start"
grep "Error: " "$work/unseen.txt" | grep -qF "$told" || fail "the log does not say what to do: $(cat "$work/unseen.txt")"
grep -qF "$told" "$work/err.txt" || fail "standard error does not say what to do: $(cat "$work/err.txt")"
[[ $before == "$(drive_and_setup)" ]] || fail "a run where no one sees its windows changed drive D: or the setup folder"

if [[ $windows == yes ]]; then
  echo "PASS: /VERYSILENT installed under Wine with no display, names outside code page 1252 too, a missing folder gave 2, a bare /LOG went to the temporary folder, a pack that could never install (an archive cut off, the last of three too, a device name, a superscript one, names differing only in case, no top folder, tar missing, a text or failing as it unpacks) gave 7 and touched nothing, a start on a window station nobody sees gave 5"
  exit 0
fi

# Started by a parent that ignores SIGCHLD, which exec passes on, the program still reads tar's exit code:
# left so, the kernel would reap tar itself and every archive would fail. timeout goes first, since it
# would give the signal a handler of its own, which exec resets to the default.
status=0
env -u DISPLAY TAMBORELS_DRIVE_D="$drive" timeout 60 env --ignore-signal=CHLD "$setup/tamborels-setup" /VERYSILENT \
  "/LOG=${logs}chld-ignored.txt" >"$work/out.txt" 2>"$work/err.txt" </dev/null || status=$?
[[ $status -eq 0 ]] ||
  fail "/VERYSILENT started with SIGCHLD ignored ended with $status: $(grep -h "not installed" "$work/chld-ignored.txt")"
expect_log "$work/chld-ignored.txt" "/VERYSILENT /LOG=${logs}chld-ignored.txt" "Exit code 0: installed"
grep -q "Archive pack.tar: unpacked in .* as the checks read it" "$work/chld-ignored.txt" ||
  fail "with SIGCHLD ignored the archive was not unpacked: $(cat "$work/chld-ignored.txt")"

# /LOG=/dev/stdout into a pipe, as Ansible and CI read a program's output: the log goes down the pipe.
status=0
env -u DISPLAY TAMBORELS_DRIVE_D="$drive" timeout 60 "$setup/tamborels-setup" /VERYSILENT /LOG=/dev/stdout \
  2>"$work/err.txt" </dev/null | cat >"$work/piped.txt" || status=$?
[[ $status -eq 0 ]] || fail "/LOG=/dev/stdout into a pipe ended with $status: $(cat "$work/err.txt")"
expect_log "$work/piped.txt" "/VERYSILENT /LOG=/dev/stdout" "Exit code 0: installed"

# /SILENT shows the progress window: with no display it ends with 5 at once, says so, and touches nothing.
before=$(cd "$drive" && find . -printf '%p %s\n' | sort)
status=$(run_setup /SILENT "/LOG=${logs}no-display.txt")
[[ $status -eq 5 ]] || fail "/SILENT with no display ended with $status, expected 5"
grep -q "/VERYSILENT" "$work/err.txt" || fail "/SILENT with no display did not say what to do: $(cat "$work/err.txt")"
expect_log "$work/no-display.txt" "/SILENT /LOG=${logs}no-display.txt" "$refused_start"
[[ $before == "$(cd "$drive" && find . -printf '%p %s\n' | sort)" ]] || fail "/SILENT with no display changed drive D:"

# A misspelt switch with no display: standard error names the word first, then how to run silently.
status=$(run_setup /VERYSILNET)
[[ $status -eq 5 ]] || fail "a misspelt switch with no display ended with $status, expected 5"
grep -q "/VERYSILNET" "$work/err.txt" || fail "the misspelt switch is not named: $(cat "$work/err.txt")"
[[ $(grep -n "/VERYSILNET" "$work/err.txt" | head -1 | cut -d: -f1) -lt $(grep -n "There is no display" "$work/err.txt" | head -1 | cut -d: -f1) ]] ||
  fail "the misspelt switch comes after the display: $(cat "$work/err.txt")"

# A target that another setup holds: 1618, of which an exit status keeps the low 8 bits, 82; nothing touched.
before=$(cd "$drive" && find . -printf '%p %s\n' | sort)
# The holder is one process, so that ending it lets go of the lock. It says when it holds the lock: a
# probe of the lock from here would hold it for a moment itself, and a holder that tried then failed.
(exec 8<"$library" && flock --wait 10 8 && : >"$work/holding" && exec sleep 60) &
holder=$!
for _ in $(seq 100); do [[ -e $work/holding ]] && break; sleep 0.1; done
[[ -e $work/holding ]] || fail "the stand-in for another setup could not lock the target"
status=$(run_setup /VERYSILENT "/LOG=${logs}locked.txt")
kill "$holder"
wait "$holder" 2>/dev/null || true
[[ $status -eq 82 ]] || fail "a target held by another setup ended with $status, expected 82 (1618)"
expect_log "$work/locked.txt" "/VERYSILENT /LOG=${logs}locked.txt" \
  "Exit code 82: another installation into the target folder is running; nothing changed, start the setup again later"
[[ $before == "$(cd "$drive" && find . -printf '%p %s\n' | sort)" ]] || fail "a run on a held target changed drive D:"

# A run killed while tar unpacks leaves a log that reads to its last line, each line written whole as it
# happens, and drive D: as it was but for the run's own folder: tar unpacks there, before anything of the
# user's moves. The next run takes that folder away before it begins.
rm "$setup/bin/tar"
# A tar that only waits, and says where, so that it can be ended too.
printf '#!/bin/sh\necho $$ >"%s.part"\nmv "%s.part" "%s"\nexec sleep 30\n' "$work/tar.pid" "$work/tar.pid" "$work/tar.pid" \
  >"$setup/bin/tar"
chmod +x "$setup/bin/tar"
private_folder=D/Mervadex/Library/Tamborels/.tamborels-unpacking
drive_but_the_private_folder() { drive_and_setup | grep -v "^$private_folder[/ ]"; }
before=$(drive_but_the_private_folder)
env -u DISPLAY TAMBORELS_DRIVE_D="$drive" "$setup/tamborels-setup" /VERYSILENT "/LOG=${logs}killed.txt" \
  >/dev/null 2>&1 </dev/null &
running=$!
for _ in $(seq 100); do [[ -e $work/tar.pid ]] && break; sleep 0.1; done
[[ -e $work/tar.pid ]] || fail "the run did not start tar: $(cat "$work/killed.txt")"
kill -KILL "$running"
wait "$running" 2>/dev/null || true
kill -KILL "$(cat "$work/tar.pid")" 2>/dev/null || true
grep -q "The pack needs .* files and folders on drive D:" "$work/killed.txt" ||
  fail "the killed run's log does not reach the last check before tar: $(cat "$work/killed.txt")"
[[ $(tail -c 1 "$work/killed.txt" | od -An -c | tr -d ' ') == '\n' ]] || fail "the killed run's log ends in a cut line"
grep -q "Exit code" "$work/killed.txt" && fail "a killed run cannot have logged its exit code"
[[ $before == "$(drive_but_the_private_folder)" ]] || fail "the run killed while tar unpacked changed drive D:
$(diff <(echo "$before") <(drive_but_the_private_folder))"

# Two runs with one log: the second, started while the first waits for tar, cannot have the log. It says
# so, ends with 5 and touches nothing, the first run's log included; the first one ends as it would alone,
# having taken away the killed run's folder first.
printf '#!/bin/sh\n: >"%s"\nwhile [ ! -e "%s" ]; do sleep 0.1; done\nexec "%s" "$@"\n' "$work/tar-started" "$work/go" \
  "$(command -v tar)" >"$setup/bin/tar"
env -u DISPLAY TAMBORELS_DRIVE_D="$drive" "$setup/tamborels-setup" /VERYSILENT "/LOG=${logs}shared.txt" \
  >/dev/null 2>&1 </dev/null &
first=$!
for _ in $(seq 100); do [[ -e $work/tar-started ]] && break; sleep 0.1; done
[[ -e $work/tar-started ]] || fail "the first run does not reach tar: $(cat "$work/shared.txt")"
grep -qF "was cut short before it changed anything: its folder ${library_text}.tamborels-unpacking\ goes" \
  "$work/shared.txt" || fail "the first run does not take the killed run's folder away: $(cat "$work/shared.txt")"
first_lines=$(cat "$work/shared.txt")
status=$(run_setup /VERYSILENT "/LOG=${logs}shared.txt")
[[ $status -eq 5 ]] || fail "a second run on the first one's log ended with $status, expected 5"
grep -q "another program holds it open" "$work/err.txt" || fail "the second run does not say why: $(cat "$work/err.txt")"
[[ $(cat "$work/shared.txt") == "$first_lines" ]] || fail "the second run wrote into the first one's log"
touch "$work/go"
status=0
wait "$first" || status=$?
[[ $status -eq 0 ]] || fail "the first run ended with $status"
[[ ! -e $library/.tamborels-unpacking ]] || fail "the first run left the private folder"
expect_log "$work/shared.txt" "/VERYSILENT /LOG=${logs}shared.txt" "Exit code 0: installed"

# Every name under the work folder with its size and time: what /? must leave as it was.
listing() { find "$work" ! -name out.txt ! -name err.txt -printf '%p %s %T@\n' | sort; }
before=$(listing)
status=$(run_setup '/?')
[[ $status -eq 0 ]] || fail "/? ended with $status"
grep -q '^/VERYSILENT' "$work/out.txt" || fail "/? did not print the switches: $(cat "$work/out.txt")"
grep -q '^6 *cancelled by the user' "$work/out.txt" || fail "/? did not print the exit codes"
grep -q '^82 *another installation.*(1618 on Windows)' "$work/out.txt" || fail "/? did not print 1618 as Linux passes it on"
[[ $before == "$(listing)" ]] || fail "/? changed something on disk"

echo "PASS: /VERYSILENT installed with no display, names outside code page 1252 and with SIGCHLD ignored, its log down a pipe, a run killed while tar unpacked changed nothing and the next one took its folder away, a missing folder gave 2, a bare /LOG went to TMPDIR, a pack that could never install (an archive cut off, the last of three too, a device name, a superscript one, names differing only in case, no top folder, tar missing, a text or failing as it unpacks) gave 7 and touched nothing, a held target gave 82, /SILENT or no switch with none gave 5, /? printed the switches"
