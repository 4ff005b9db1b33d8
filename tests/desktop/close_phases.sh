#!/usr/bin/env bash
# Closing the window ends the run with exit status 0 and nothing on stderr
# (so no sanitizer report either) in every phase of the program: an answer
# half typed in the parameter entry, the generation, the drawing, the
# computer's search, play, the finale after the centre is reached, and the
# random show.  (close_window.sh covers the menu and its answer.)
# shellcheck source=lib.bash
. "$(dirname "$0")/lib.bash"
start_xvfb

# What the top left corner shows while the maze is generated and while the
# computer searches; black while the maze is drawn.  The text does not depend
# on the maze; a second is picked whose search lasts a few seconds.  The
# largest maze takes a second and a half to draw, one of 40 vertices and 12
# levels a second to generate and at least one and a half to search.
big="2{Enter}61{Enter}18{Enter}"
"$replay" --second 3 --keys "$big" --limit 1 --png "$work/generating.png" >/dev/null
"$replay" --second 3 --keys "$big" --limit 5.5 --png "$work/solving.png" >/dev/null
"$replay" --second 3 --keys "3{Enter}" --limit 1 --png "$work/show.png" >/dev/null
for name in generating solving show; do
  convert "$work/$name.png" -depth 8 "$work/$name.ppm"
done
convert -size 320x200 xc:black -depth 8 "$work/black.ppm"
replay_picture typing "2{Enter}1"
corner=(0 0 80 8)
exit_note=(248 0 72 16)

close_now() {
  local phase=$1
  $tool close "$window"
  wait_for_exit 2
  [ "$exit_status" -eq 0 ] || fail "closed in $phase: exit status $exit_status, not 0"
  expect_quiet_stderr "closed in $phase"
  xdotool search --onlyvisible --name '^Orbiline$' >/dev/null && fail "closed in $phase: a window is left"
  echo "closed in $phase: status 0"
}

begin() {
  second=""
  start_program
  wait_for_window
}

begin
xdotool key --delay 30 2 Return 1
expect_screen typing 5
close_now "the parameter entry"

begin
xdotool key --delay 30 2 Return 4 0 Return 1 2 Return
expect_area generating 10 "${corner[@]}"
close_now "the generation"

begin
xdotool key --delay 30 2 Return 6 1 Return 1 8 Return
expect_area generating 10 "${corner[@]}"
expect_area black 10 "${corner[@]}"
close_now "the drawing"

begin
xdotool key --delay 30 2 Return 4 0 Return 1 2 Return
expect_area solving 15 "${corner[@]}"
close_now "the search"

small="1{Enter}8{Enter}3{Enter} "
begin
replay_last_frames play "$small" 10
xdotool key --delay 30 1 Return 8 Return 3 Return space
expect_second play 10
close_now "play"

begin
replay_last_frames play "$small" 10
xdotool key --delay 30 1 Return 8 Return 3 Return space
expect_second play 10
"$replay" --second "$second" --keys "$small" --state "$work/play.json" >/dev/null
route=$($tool route "$work/play.json")
# One key at a time, so the type-ahead never fills.
# shellcheck disable=SC2086  # one xdotool argument per key
xdotool key --delay 150 $route
# The finale's first flash turns the walls brown (palette 0); play never
# shows it, and the note after the mosaic comes seconds later.
finale_shown() {
  screenshot "$work/screen-finale.ppm" && $tool colours "$work/screen-finale.ppm" | grep -qx aa5500
}
wait_until 10 "no finale after the keys $route" finale_shown
close_now "the finale"

begin
xdotool key --delay 30 3 Return
expect_area show 5 "${exit_note[@]}"
sleep 1
close_now "the random show"
echo "ok: closing the window in every phase ends the run with status 0"
