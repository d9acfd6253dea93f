#!/usr/bin/env bash
# The demo behind `make run`: the setup program on a small drive D: under <build>/demo. With a
# display you click through it; without one it runs under Xvfb, is driven through Exit -> Yes,
# and leaves screenshots of its windows in <build>/demo.
set -euo pipefail

build=${1:-build}
program=$build/bin/tamborels-setup
demo=$build/demo
mkdir -p "$demo/D/Mervadex/Library/Tamborels"
export TAMBORELS_DRIVE_D
TAMBORELS_DRIVE_D=$(realpath "$demo/D")

if [[ -n ${DISPLAY:-} ]]; then
  echo "Starting $program with drive D: at $TAMBORELS_DRIVE_D"
  exec "$program"
fi

echo "No display: running the demo under Xvfb"
started=()
trap 'for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -f "$demo/.display"' EXIT
# Xvfb takes a free display and names it once it accepts connections.
rm -f "$demo/.display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$demo/.display" 2>/dev/null &
started+=("$!")
for _ in $(seq 100); do
  [[ -s $demo/.display ]] && break
  sleep 0.1
done
[[ -s $demo/.display ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$demo/.display")"

# The id of the visible window titled exactly $1, waiting up to 10 s.
window_named() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window \"$1\" appeared" >&2
  return 1
}

"$program" &
setup=$!
started+=("$setup")
main=$(window_named "Tamborels v2")
sleep 0.5
import -window root "$demo/main-window.png"
echo "The main window is up; clicking \"Exit Installation\""
xdotool mousemove --window "$main" 84 140 click 1
window_named "Confirm" >/dev/null
sleep 0.3
import -window root "$demo/confirm-exit.png"
echo "Answering \"Yes\" to \"Exit Installation?\""
xdotool key Return
wait "$setup"
echo "The setup program ended; screenshots: $demo/main-window.png, $demo/confirm-exit.png"
