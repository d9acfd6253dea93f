#!/usr/bin/env bash
# The exit-code tables of README.md and docs/deploy/README.md (each a table whose columns begin with a
# code and its meaning), and the list of the setup folder's README.txt, name every exit code that the
# Linux program's /? lists, and no other; the roll-out playbook has words for each. A code
# of /? counts as named where a table gives it or the code that /? says Windows ends with in its place
# ("82 ... (1618 on Windows)"). A row that gives a code as the loader's ("the loader's:", "Windows'
# loader:") tells what a caller may meet when the program never started, not a code of the program,
# and is left out.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/../support/test-script.sh"

expect_arguments 1 "<tamborels-setup>" "$@"
program=$(realpath "$1")
root=$(realpath "$here/../..")
make_scratch

status=0
env -u DISPLAY timeout 60 "$program" '/?' >"$work/help.txt" 2>&1 </dev/null || status=$?
[[ $status -eq 0 ]] || fail "/? ended with $status: $(cat "$work/help.txt")"

# Each exit code of /? on a line of its own, with the Windows code it stands for where it names one.
sed -n '/^Exit codes:/,$p' "$work/help.txt" | grep -E '^[0-9]+ ' |
  sed -E 's/^([0-9]+) .*\(([0-9]+) on Windows\).*$/\1 \2/; t; s/^([0-9]+) .*$/\1/' >"$work/listed.txt"
[[ -s $work/listed.txt ]] || fail "/? lists no exit codes: $(cat "$work/help.txt")"

# The rows of every exit-code table of the Markdown file $1, one a line: the table's number in the file,
# then the numbers of the row's first cell.
table_rows() {
  awk '
    /^\| *(Exit code|Code) *\| *Meaning *\|/ { table++; inside = 1; next }
    inside && /^\|[- |]*$/ { next }
    inside && /^\|/ {
      split($0, cells, "|")
      if (cells[3] ~ /^ *(the loader.s|Windows. loader):/) next
      codes = cells[2]
      gsub(/[^0-9]+/, " ", codes)
      print table, codes
      next
    }
    { inside = 0 }
  ' "$1"
}

for document in README.md docs/deploy/README.md; do
  table_rows "$root/$document" >"$work/rows.txt"
  [[ -s $work/rows.txt ]] || fail "$document has no exit-code table"
  for table in $(cut -d' ' -f1 "$work/rows.txt" | sort -un); do
    named=" $(awk -v t="$table" '$1 == t { $1 = ""; print }' "$work/rows.txt" | tr -s ' \n' '  ') "
    while read -r code windows; do
      [[ $named == *" $code "* || (-n $windows && $named == *" $windows "*) ]] ||
        fail "$document, exit-code table $table, does not name the exit code $code${windows:+ ($windows on Windows)} of /?"
    done <"$work/listed.txt"
    for code in $named; do
      grep -qw -- "$code" "$work/listed.txt" ||
        fail "$document, exit-code table $table, names the exit code $code, which /? does not list"
    done
  done
done

# The exit codes of the setup folder's README.txt: the lines of its list after "The exit codes:", each
# beginning with two blanks and a code, up to the first line of text after it that is not indented.
readme_codes=" $(awk '
  /^The exit codes:/ { inside = 1; next }
  inside && /^  [0-9]+ / { print $1; listed = 1; next }
  inside && listed && /^[^ ]/ { exit }
' "$root/scripts/dist-README.txt" | tr '\n' ' ') "
[[ $readme_codes != "  " ]] || fail "scripts/dist-README.txt lists no exit codes"
while read -r code windows; do
  [[ $readme_codes == *" $code "* || (-n $windows && $readme_codes == *" $windows "*) ]] ||
    fail "scripts/dist-README.txt does not list the exit code $code${windows:+ ($windows on Windows)} of /?"
done <"$work/listed.txt"
for code in $readme_codes; do
  grep -qw -- "$code" "$work/listed.txt" || fail "scripts/dist-README.txt lists the exit code $code, which /? does not"
done

# The playbook turns each exit code into words for the roll-out's report: every code of /?, as Linux and
# as Windows give it, has its own (the loader's codes beside them are no codes of the program).
playbook_codes=" $(sed -n '/^    exit_meanings:/,/^    [a-z_]*:/p' "$root/docs/deploy/deploy-pack.yml" |
  sed -nE 's/^      (-?[0-9]+): .*/\1/p' | tr '\n' ' ') "
while read -r code windows; do
  for given in $code $windows; do
    [[ $playbook_codes == *" $given "* ]] ||
      fail "docs/deploy/deploy-pack.yml gives no words for the exit code $given of /?"
  done
done <"$work/listed.txt"

echo "PASS: every exit-code table of README.md and docs/deploy/README.md, and the list of the setup folder's README.txt, names each exit code of /?, and no other; the playbook has words for each: $(tr '\n' ' ' <"$work/listed.txt")"
