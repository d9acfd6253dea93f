#!/usr/bin/env bash
# The exit-code tables of README.md and docs/deploy/README.md (each a table whose columns begin with a
# code and its meaning) name every exit code that the Linux program's /? lists, and no other. A code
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

echo "PASS: every exit-code table of README.md and docs/deploy/README.md names each exit code of /?, and no other: $(tr '\n' ' ' <"$work/listed.txt")"
