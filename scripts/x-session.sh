# Shared by the demo and the GUI tests (sourced): an Xvfb server of our own and finding windows.
# The caller keeps the pids it starts in the array `started` and kills them on exit.

# Starts Xvfb on a free display and exports DISPLAY; `$1` is a scratch folder. Xvfb names the
# display it took once it accepts connections.
start_private_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$1/display" 2>/dev/null &
  started+=("$!")
  for _ in $(seq 100); do
    [[ -s $1/display ]] && break
    sleep 0.1
  done
  [[ -s $1/display ]] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(cat "$1/display")"
}

# The id of the visible window whose title is exactly $1, waiting up to 10 s; fails without one.
window_named() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
