#!/usr/bin/env bash
# The real program in a window: the menu and the echo of every key typed into
# it, pixel for pixel as the replay tool draws them for the same keys; then
# Ctrl+C in the answer ends the run.
# shellcheck source=lib.bash
. "$(dirname "$0")/lib.bash"
start_xvfb

# Each step: the keys xdotool presses, and the whole key script up to there.
steps=(
  ""                      ""
  "1 2"                   "12"
  "BackSpace"             "12{Backspace}"
  "shift+a 3 Left Left"   "12{Backspace}A3{Left}{Left}"
  "Delete x Right End"    "12{Backspace}A3{Left}{Left}{Del}x{Right}{End}"
  "Home Escape 9 Tab"     "12{Backspace}A3{Left}{Left}{Del}x{Right}{End}{Home}{Esc}9{Tab}"
  "Escape 7 Return"       "12{Backspace}A3{Left}{Left}{Del}x{Right}{End}{Home}{Esc}9{Tab}{Esc}7{Enter}"
  "F1 Up 8 KP_Enter"      "12{Backspace}A3{Left}{Left}{Del}x{Right}{End}{Home}{Esc}9{Tab}{Esc}7{Enter}{F1}{Up}8{Enter}"
)
for ((i = 0; i < ${#steps[@]}; i += 2)); do
  replay_picture "step$((i / 2))" "${steps[i + 1]}"
done

start_program
wait_for_window
for ((i = 0; i < ${#steps[@]}; i += 2)); do
  # shellcheck disable=SC2086  # one xdotool argument per key
  [ -n "${steps[i]}" ] && xdotool key --delay 30 ${steps[i]}
  expect_screen "step$((i / 2))" 5
done

xdotool key ctrl+c
wait_for_exit 5
[ "$exit_status" -eq 0 ] || fail "Ctrl+C ended the run with status $exit_status, not 0"
[ -s "$work/stderr" ] && fail "the program wrote to stderr: $(cat "$work/stderr")"
echo "ok: menu and $(( ${#steps[@]} / 2 - 1 )) typed steps match the replay; Ctrl+C ends the run"
