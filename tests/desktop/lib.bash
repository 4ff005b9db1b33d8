# Sourced by the desktop tests (tests/desktop/*.sh): each test gets the paths
# of orbiline and orbiline-replay, a private virtual X server and a scratch
# folder.  A missing tool is a failure, never a skip: these tests are the
# only ones that run the real program.
set -euo pipefail

orbiline=${1:?usage: $0 ORBILINE ORBILINE_REPLAY}
replay=${2:?usage: $0 ORBILINE ORBILINE_REPLAY}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tool="python3 $here/desktop_tool.py"

work=$(mktemp -d "${TMPDIR:-/tmp}/orbiline-desktop.XXXXXX")
xvfb_pid=""
program_pid=""

fail() {
  echo "FAIL: $*" >&2
  echo "(files kept in $work)" >&2
  keep_work=1
  exit 1
}

cleanup() {
  local status=$?
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    kill -KILL "$program_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  [ -z "${keep_work:-}" ] && [ "$status" -eq 0 ] && rm -rf "$work"
  return 0
}
trap cleanup EXIT

need() {
  local t
  for t in "$@"; do
    command -v "$t" >/dev/null || fail "$t is not installed (Debian: xvfb xdotool imagemagick python3)"
  done
}

# Starts Xvfb on a display it picks itself and exports DISPLAY.
start_xvfb() {
  need Xvfb xdotool import convert python3
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local i
  for i in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    sleep 0.05
  done
  [ -s "$work/display" ] || fail "Xvfb gave no display number"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# Starts the program in the background as the user would, with the software
# renderer; its output goes to $work/stdout and $work/stderr.
start_program() {
  SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
    SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$orbiline" >"$work/stdout" 2>"$work/stderr" &
  program_pid=$!
}

# Waits for the program's window; sets window (its id).
wait_for_window() {
  window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Orbiline$' | head -n1) ||
    fail "no window named Orbiline appeared"
  [ -n "$window" ] || fail "no window named Orbiline appeared"
  # Without a window manager the keyboard follows the pointer.
  xdotool mousemove --window "$window" 20 20
}

# Waits at most $1 seconds for the program to end; sets exit_status.
wait_for_exit() {
  local i
  for i in $(seq $(( ${1:-5} * 20 ))); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$program_pid" 2>/dev/null && fail "the program is still running after ${1:-5} s"
  exit_status=0
  wait "$program_pid" || exit_status=$?
  program_pid=""
}

# The replay tool's picture for a key script, as $work/NAME.ppm.
replay_picture() {
  local name=$1 keys=$2
  "$replay" --second 0 --keys "$keys" --png "$work/$name.png" >/dev/null ||
    fail "orbiline-replay failed for keys '$keys'"
  convert "$work/$name.png" -depth 8 "$work/$name.ppm"
}

# Waits until the window shows the picture $work/NAME.ppm, at most $2 seconds.
expect_screen() {
  local name=$1 limit=${2:-5}
  local deadline=$((SECONDS + limit))
  while :; do
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended before showing '$name'"
    timeout 10 import -window "$window" -depth 8 "$work/screen-$name.ppm" ||
      fail "no screenshot of the window for '$name'"
    if $tool compare "$work/screen-$name.ppm" "$work/$name.ppm" >"$work/compare-$name.txt" 2>&1; then
      return 0
    fi
    [ "$SECONDS" -ge "$deadline" ] && fail "window does not show '$name': $(cat "$work/compare-$name.txt")"
    sleep 0.1
  done
}
