#!/usr/bin/env bash
# --record writes the run as a key script that orbiline-replay plays back to
# the same picture: a game the computer solves, keys typed while it draws,
# then a screenshot and the window closed.  The script names the clock's
# second, so the replay needs nothing else.
# shellcheck source=lib.bash
. "$(dirname "$0")/lib.bash"
start_xvfb

pictures="$work/pictures"
mkdir -p "$pictures"
XDG_PICTURES_DIR="$pictures" start_program --record "$work/run.keys"
wait_for_window
# Typed at once, the answers wait in the keyboard while the program draws.
xdotool key --delay 20 2 Return 7 Return 4 Return
script="2{Enter}7{Enter}4{Enter}"
replay_seconds route "$script"
expect_second route 20
xdotool key space
xdotool key --delay 20 2 Return 5 Return 3 Return
script+=" 2{Enter}5{Enter}3{Enter}"
second=""
replay_seconds route2 "$script"
expect_second route2 20
xdotool key ctrl+F5
expect_title 'screenshot' 2
$tool close "$window"
wait_for_exit 2
[ "$exit_status" -eq 0 ] || fail "closing the window: exit status $exit_status"
expect_quiet_stderr "the recorded run"
[ -s "$work/run.keys" ] || fail "no recording was written"
head -1 "$work/run.keys" | grep -q "^{# second ${second}[:} ]" ||
  fail "the recording does not name second $second: $(head -1 "$work/run.keys")"

"$replay" --keys-file "$work/run.keys" --png "$work/replayed.png" >/dev/null ||
  fail "orbiline-replay refused the recording"
convert "$work/replayed.png" -depth 8 "$work/replayed.ppm"
large=$(ls "$pictures"/Orbiline/orbiline-*-1280x960.png)
convert "${large%-1280x960.png}.png" -depth 8 "$work/shot.ppm"
cmp -s "$work/replayed.ppm" "$work/shot.ppm" ||
  fail "the replay of the recording ends on another picture than the screenshot"

# A recording that can no longer be written (its folder went during the run)
# is one line on stderr and exit status 1, never a success.
mkdir "$work/gone"
start_program --record "$work/gone/run.keys"
wait_for_window
xdotool key --delay 20 2 Return
rm -r "$work/gone"
$tool close "$window"
wait_for_exit 2
[ "$exit_status" -eq 1 ] || fail "a recording that could not be written: exit status $exit_status"
if [ "$(wc -l <"$work/stderr")" -ne 1 ] ||
  ! grep -q "^orbiline: cannot write '$work/gone/run.keys'" "$work/stderr"; then
  fail "a recording that could not be written: stderr has $(cat "$work/stderr")"
fi
echo "ok: $(grep -c pause "$work/run.keys") recorded steps replay to the screenshot's picture; a lost recording is reported"
