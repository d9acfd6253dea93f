#!/usr/bin/env bash
# Rolls a pack out with docs/deploy/deploy-pack.yml to 20 local hosts (three set up to fail) and checks each
# host's result, log and disk; then plays again: the hosts with the pack in place are ok and unchanged, one
# whose pack file was deleted by hand is installed again; then runs a pack without archives twice on one host: exit code 1 is ok and
# changes nothing; then deploys to a host whose target another setup holds for a while: the playbook tries
# again and the host ends changed. Exits 77 (skipped) when ansible-playbook is missing.
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 <tamborels-setup>" >&2
  exit 2
fi
command -v ansible-playbook >/dev/null || { echo "SKIP: ansible-playbook is not installed (ansible-core)"; exit 77; }

here=$(dirname "$(realpath "$0")")
playbook=$here/../../docs/deploy/deploy-pack.yml
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A local, quiet run that no configuration file, collection or home folder of this machine can change.
mkdir -p "$work/ansible/home" "$work/ansible/local" "$work/ansible/remote" "$work/ansible/collections"
: >"$work/ansible/ansible.cfg"
export ANSIBLE_CONFIG=$work/ansible/ansible.cfg
export ANSIBLE_HOME=$work/ansible/home
export ANSIBLE_LOCAL_TEMP=$work/ansible/local
export ANSIBLE_REMOTE_TEMP=$work/ansible/remote
export ANSIBLE_COLLECTIONS_PATH=$work/ansible/collections
export ANSIBLE_COLLECTIONS_SCAN_SYS_PATH=False
export ANSIBLE_HOST_KEY_CHECKING=False
export ANSIBLE_RETRY_FILES_ENABLED=False
export ANSIBLE_FORKS=5
export ANSIBLE_PIPELINING=True
export ANSIBLE_NOCOLOR=True
export ANSIBLE_STDOUT_CALLBACK=default
export ANSIBLE_DISPLAY_SKIPPED_HOSTS=False
export ANSIBLE_LOCALHOST_WARNING=False

python=/usr/bin/python3
# The helpers import each other: no bytecode cache in the source tree.
export PYTHONDONTWRITEBYTECODE=1
"$python" "$here/deploy_fixture.py" "$work" "$program"

# ansible-playbook ends with 2 when a host failed, as three must.
started=$SECONDS
status=0
ansible-playbook -i "$work/inventory.yml" "$playbook" >"$work/run.out" 2>&1 || status=$?
sed -n '/^PLAY RECAP/,$p' "$work/run.out"
echo "20 hosts in $((SECONDS - started)) s"
failed=0
if [[ $status -ne 2 ]]; then
  echo "FAIL: ansible-playbook ended with $status, expected 2 (some hosts failed)"
  failed=1
fi
"$python" "$here/deploy_checks.py" run "$work" "$work/run.out" || failed=1

# The same play again, after a file of the pack was deleted by hand on h02: every host whose pack is in
# place is ok and nothing moves into its backup folder; h02 is installed again.
"$python" "$here/deploy_checks.py" delete "$work" h02
status=0
ansible-playbook -i "$work/inventory.yml" "$playbook" -e "tamborels_logs_dir=$work/logs-second" >"$work/second.out" 2>&1 ||
  status=$?
sed -n '/^PLAY RECAP/,$p' "$work/second.out"
if [[ $status -ne 2 ]]; then
  echo "FAIL: the second play ended with $status, expected 2 (the same hosts failed)"
  failed=1
fi
"$python" "$here/deploy_checks.py" second "$work" "$work/second.out" h02 || failed=1

# The first run of the bare pack removes the archives left from the last one; the second has nothing to do.
bare=(-l h01 -e "tamborels_setup_src=$work/shipped/bare" -e "tamborels_logs_dir=$work/logs-bare")
status=0
ansible-playbook -i "$work/inventory.yml" "$playbook" "${bare[@]}" >"$work/bare1.out" 2>&1 || status=$?
ansible-playbook -i "$work/inventory.yml" "$playbook" "${bare[@]}" >"$work/bare2.out" 2>&1 || status=$?
if [[ $status -ne 0 ]]; then
  echo "FAIL: ansible-playbook on a pack without archives ended with $status, expected 0"
  failed=1
fi
"$python" "$here/deploy_checks.py" rerun "$work" "$work/bare2.out" h01 || failed=1

# A host whose target another setup holds: the holder's tar waits until the playbook's first try has
# ended busy (1618, which Linux passes on as 82), so that try meets the lock and a later one does not.
# The holder unpacks in private before it changes anything, so a file of the pack is taken away first:
# a target that holds the whole pack meanwhile is one /VERIFY finds in place, and the play runs no setup.
"$python" "$here/deploy_checks.py" delete "$work" h01
holder=$work/holder-setup
cp -a "$work/shipped/good" "$holder"
rm "$holder/bin/tar"
# h01's drive D:, its /DIR and its log.
mapfile -t busy < <("$python" "$here/deploy_checks.py" paths "$work" h01)
printf '#!/bin/sh\ntouch "%s"\nfor _ in $(seq 600); do grep -q "Exit code 82" "%s" 2>/dev/null && break; sleep 0.1; done\nexec "%s" "$@"\n' \
  "$work/holder-in-tar" "${busy[2]}" "$(command -v tar)" >"$holder/bin/tar"
chmod +x "$holder/bin/tar"
env TAMBORELS_DRIVE_D="${busy[0]}" "$holder/tamborels-setup" /VERYSILENT "/DIR=${busy[1]}" "/LOG=$work/holder.log" \
  </dev/null >/dev/null 2>&1 &
holder_pid=$!
for _ in $(seq 300); do [[ -e $work/holder-in-tar ]] && break; sleep 0.1; done
status=0
ansible-playbook -i "$work/inventory.yml" "$playbook" -l h01 -e "tamborels_setup_src=$work/shipped/good" \
  -e "tamborels_logs_dir=$work/logs-busy" -e tamborels_busy_delay=2 >"$work/busy.out" 2>&1 || status=$?
holder_status=0
wait "$holder_pid" || holder_status=$?
if [[ $status -ne 0 || $holder_status -ne 0 ]]; then
  echo "FAIL: on a target held by another setup ansible-playbook ended with $status (expected 0), the holder with" \
    "$holder_status (expected 0)"
  failed=1
fi
"$python" "$here/deploy_checks.py" busy "$work" "$work/busy.out" h01 || failed=1

if [[ $failed -ne 0 ]]; then
  echo "--- ansible-playbook output of the 20-host run:"
  cat "$work/run.out"
  echo "--- of the second play:"
  cat "$work/second.out"
  echo "--- of the second run without archives:"
  cat "$work/bare2.out"
  echo "--- of the run on a busy target:"
  cat "$work/busy.out"
  exit 1
fi
echo "PASS"
