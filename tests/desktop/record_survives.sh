#!/usr/bin/env bash
# A recording survives a run that does not end normally: it is kept in its
# file as the run goes, so the terminal closing (SIGHUP, which ends the run
# as SIGTERM does) and the X server going away each leave a key script that
# replays to the picture the window showed.
# shellcheck source=lib.bash
. "$(dirname "$0")/lib.bash"
start_xvfb

# Plays a recording back and compares its last picture with the screenshot
# $work/NAME.ppm.
replays_to() {
  local name=$1 keys=$2
  "$replay" --keys-file "$keys" --png "$work/$name-replayed.png" >/dev/null ||
    fail "orbiline-replay refused the recording $keys: $(head -c 300 "$keys")"
  convert "$work/$name-replayed.png" -depth 8 "$work/$name-replayed.ppm"
  $tool compare "$work/$name.ppm" "$work/$name-replayed.ppm" >"$work/$name-compare.txt" 2>&1 ||
    fail "the recording left by the $name replays to another picture than the window showed: $(cat "$work/$name-compare.txt")"
}

for how in hangup xserver; do
  start_program --record "$work/$how.keys"
  wait_for_window
  xdotool key --delay 20 2 Return 7 Return 4 Return
  second=""
  replay_seconds "route-$how" "2{Enter}7{Enter}4{Enter}"
  expect_second "route-$how" 20
  # The file is written again at most a second after the last key.
  sleep 1.5
  screenshot "$work/$how.ppm"
  case $how in
    hangup)
      kill -HUP "$program_pid"
      wait_for_exit 2
      [ "$exit_status" -eq 0 ] || fail "SIGHUP gave exit status $exit_status"
      expect_quiet_stderr "SIGHUP"
      ;;
    xserver)
      kill -KILL "$xvfb_pid"
      wait "$xvfb_pid" 2>/dev/null || true
      xvfb_pid=""
      # Without its display the program ends; how is Xlib's affair.
      wait_for_exit 5
      ;;
  esac
  [ -s "$work/$how.keys" ] || fail "the $how left no recording"
  replays_to "$how" "$work/$how.keys"
  echo "the recording left by the $how replays to the window's last picture"
done
echo "ok: a recording survives SIGHUP and the X server going away"
