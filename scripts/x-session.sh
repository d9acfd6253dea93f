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

# Starts openbox on the display and waits up to 10 s until it manages windows: a program shown
# before that would stand without its title bar and frame. Its menu and keys are of no use here.
start_window_manager() {
  openbox --sm-disable --config-file "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/openbox-rc.xml" >/dev/null 2>&1 &
  started+=("$!")
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  echo "the window manager did not start" >&2
  return 1
}

# The rectangle that the window $1 takes on the screen with the frame the window manager drew
# around it, as "X Y WIDTH HEIGHT"; without a window manager, the window's own. xwininfo, not xdotool:
# xdotool counts the frame's offset twice in a reparented window's position.
frame_of() {
  local x y width height left=0 right=0 top=0 bottom=0 extents
  read -r x y width height <<<"$(xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^ +Width/ { w = $NF } /^ +Height/ { h = $NF } END { print x, y, w, h }')"
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p')
  [[ -n $extents ]] && IFS=', ' read -r left right top bottom <<<"$extents"
  echo "$((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))"
}

# Saves the windows $2... as they stand on the screen, frames included, as the picture $1: cut to the
# rectangle around them, the desktop between them left transparent. A 256-colour palette keeps it small.
picture_of_windows() {
  local file=$1 window x y width height left= top= right= bottom= rectangles=()
  shift
  for window in "$@"; do
    read -r x y width height <<<"$(frame_of "$window")"
    [[ -z $left || $x -lt $left ]] && left=$x
    [[ -z $top || $y -lt $top ]] && top=$y
    [[ -z $right || $((x + width)) -gt $right ]] && right=$((x + width))
    [[ -z $bottom || $((y + height)) -gt $bottom ]] && bottom=$((y + height))
    rectangles+=("$x $y $((x + width - 1)) $((y + height - 1))")
  done
  local shown=() rectangle
  for rectangle in "${rectangles[@]}"; do
    read -r x y width height <<<"$rectangle"
    shown+=(-draw "rectangle $((x - left)),$((y - top)) $((width - left)),$((height - top))")
  done
  import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage miff:- |
    convert - \( -size "$((right - left))x$((bottom - top))" xc:black -fill white "${shown[@]}" \) \
    -alpha off -compose CopyOpacity -composite -colors 256 "PNG8:$file"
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
