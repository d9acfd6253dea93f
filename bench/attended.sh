#!/usr/bin/env bash
# The attended run of the Windows program under Wine on the display $DISPLAY, clicked through as a user
# would: Tab to Next >> and Return in the main window, then Return on each message until the program
# ends. Fails when it shows no main window or runs past its deadline.
# attended.sh <Windows path of tamborels-setup.exe>
set -euo pipefail

wine "$1" </dev/null >/dev/null 2>&1 &
running=$!
# Windows are looked for every 20 ms, so that the harness adds little to the time of the run.
shown() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true; }
main=
for _ in $(seq 500); do
  main=$(shown "Tamborels v2")
  [[ -n $main ]] && break
  sleep 0.02
done
[[ -n $main ]] || { kill "$running"; echo "attended.sh: no main window" >&2; exit 1; }
xdotool windowfocus --sync "$main" key Tab key Return
deadline=$((SECONDS + 600))
while kill -0 "$running" 2>/dev/null; do
  ((SECONDS < deadline)) || { kill "$running"; echo "attended.sh: the program did not end" >&2; exit 1; }
  box=$(shown "Tamborels V2 Setup")
  if [[ -n $box ]]; then
    xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
    # One key per message: the next look waits until this one is gone.
    for _ in $(seq 100); do
      xdotool search --onlyvisible --name "^Tamborels V2 Setup\$" 2>/dev/null | grep -qx "$box" || break
      sleep 0.02
    done
  fi
  sleep 0.02
done
wait "$running"
