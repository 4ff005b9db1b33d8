#!/usr/bin/env bash
# Without sound the program runs as ever, silently: a sound driver that does
# not exist, and one whose device cannot be opened.  The refused choice that
# would beep, a maze solved by the computer and the quit all look as the
# replay tool draws them, and nothing is written to stderr or stdout.
# shellcheck source=lib.bash
. "$(dirname "$0")/lib.bash"
start_xvfb
replay_picture menu ""
replay_picture refused "7{Enter}"

for driver in no-such-driver disk; do
  second=""
  SDL_AUDIODRIVER=$driver SDL_DISKAUDIOFILE="$work/no-such-folder/audio.raw" start_program
  wait_for_window
  expect_screen menu 5
  xdotool key --delay 30 7 Return
  expect_screen refused 5
  replay_seconds route "7{Enter}2{Enter}8{Enter}3{Enter}"
  xdotool key --delay 30 2 Return 8 Return 3 Return
  expect_second route 20
  xdotool key space
  expect_screen menu 5
  xdotool key --delay 30 0 Return
  wait_for_exit 5
  [ "$exit_status" -eq 0 ] || fail "SDL_AUDIODRIVER=$driver: exit status $exit_status, not 0"
  expect_quiet_stderr "SDL_AUDIODRIVER=$driver"
  [ -s "$work/stdout" ] && fail "SDL_AUDIODRIVER=$driver: stdout has $(head -c 2000 "$work/stdout")"
  echo "SDL_AUDIODRIVER=$driver: silent, second $second"
done
echo "ok: without a sound device the program runs silently"
