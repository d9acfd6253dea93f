# Shared by the demo and the GUI tests (sourced): an Xvfb server of our own and finding windows.
# The caller keeps the pids it starts in the array `started` and calls stop_started on exit.

# Starts Xvfb on a free display and exports DISPLAY; `$1` is a scratch folder. Xvfb names the
# display it took once it accepts connections. Without -noreset the server resets each time its
# last client leaves, and a program that connects during the reset is turned away.
start_private_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$1/display" 2>/dev/null &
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

# Ends what the caller started and waits up to 5 s for each to be gone, then kills it outright: a
# server still shutting down would remove the socket of the next one that takes its display number.
stop_started() {
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

# What the display and the process $1 (when given) were doing, for a failure message: the windows
# that have titles, shown or not, the process's state, what each of its threads waits in, its children.
describe_session() {
  local shown window title task
  shown=$(xdotool search --onlyvisible --name '' 2>/dev/null || true)
  echo "Windows with titles:"
  for window in $(xdotool search --name '' 2>/dev/null); do
    title=$(xdotool getwindowname "$window" 2>/dev/null || true)
    [[ -n $title ]] || continue
    if grep -qx "$window" <<<"$shown"; then echo "  $window \"$title\" (shown)"; else echo "  $window \"$title\""; fi
  done
  [[ -n ${1:-} ]] || return 0
  [[ -d /proc/$1 ]] || { echo "Process $1 has ended."; return 0; }
  echo "Process $1: $(grep -E '^State' "/proc/$1/status")"
  for task in /proc/"$1"/task/*; do echo "  thread ${task##*/} waits in $(cat "$task/wchan" 2>/dev/null)"; done
  pgrep -a -P "$1" | sed 's/^/  child /' || true
}

# Takes five pictures of the window $1, 0.15 s apart, as $2-1.png to $2-5.png, and prints in how many
# of the four steps between them something changed: how a test sees a clip play.
picture_changes() {
  local shot differing changes=0
  for shot in 1 2 3 4 5; do
    import -window "$1" "$2-$shot.png"
    sleep 0.15
  done
  for shot in 2 3 4 5; do
    differing=$(compare -metric AE "$2-$((shot - 1)).png" "$2-$shot.png" null: 2>&1 || true)
    [[ ${differing%% *} != 0 ]] && changes=$((changes + 1))
  done
  echo "$changes"
}
