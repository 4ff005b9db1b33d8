#!/usr/bin/env bash
# Where the window meets the desktop: fullscreen and back, with a window
# manager (openbox) and without one, always draws the picture for the
# window's real size; a window made enormous is held to a sane size and the
# program goes on; at the top pace the window is sent at most one picture
# each refresh of the display, on our own presenter and on the renderers a
# user can ask SDL for.
# shellcheck source=lib.bash
. "$(dirname "$0")/lib.bash"
need openbox
start_xvfb
replay_picture menu ""

geometry() { xdotool getwindowgeometry "$window" | sed -nE 's/ *Geometry: *//p'; }
sized() { [ "$(geometry)" = "$1" ]; }
expect_geometry() { wait_until 5 "$2: the window is not $1" sized "$1"; }

toggle_fullscreen() {
  local how=$1
  start_program
  wait_for_window
  expect_screen menu 5
  xdotool key F11
  expect_geometry 1280x1024 "fullscreen $how"
  expect_screen menu 5
  xdotool key F11
  expect_geometry 960x720 "back from fullscreen $how"
  expect_screen menu 5
  echo "fullscreen and back $how: the picture fits the window both ways"
}

toggle_fullscreen "without a window manager"
# A window many times the screen: held to twice the screen, memory and all,
# and drawn right once it is back to a normal size.
xdotool windowsize "$window" 32767 32767
expect_geometry 2560x2560 "made 32767x32767"
sleep 0.5
kill -0 "$program_pid" 2>/dev/null || fail "the program ended after the window was made enormous"
rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$program_pid/status")
echo "an enormous window: held to $(geometry), $((rss / 1024)) MB resident"
[ "$rss" -lt $((200 * 1024)) ] || fail "$((rss / 1024)) MB resident with an enormous window"
xdotool windowsize "$window" 960 720
expect_geometry 960x720 "made small again"
expect_screen menu 5
end_program "the window's size"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
helper_pids+=($!)
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wait_until 10 "openbox did not start (see $work/openbox.log)" wm_running
toggle_fullscreen "with openbox"
end_program "fullscreen with openbox"
kill "${helper_pids[@]}"
helper_pids=()

# The random show at 64 times the pace, on our presenter and the two SDL
# renderers, counted by the X server's damage reports.
for render_driver in "" software opengl; do
  start_program --speed 64
  wait_for_window
  xdotool key --delay 30 3 Return
  sleep 1
  rate=$($tool presents "$window" 2)
  echo "random show at 64x, renderer '${render_driver:-own}': $rate pictures a second"
  check "$rate <= 65" || fail "at 64x the window got $rate pictures a second (renderer '$render_driver')"
  end_program "64x with renderer '$render_driver'"
done
echo "ok: fullscreen with and without a window manager, an enormous window, one picture a refresh"
