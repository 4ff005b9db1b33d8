#!/usr/bin/env bash
# The three modes on the desktop, each back to the menu, pixel for pixel as
# the replay tool draws them for the same keys and the second the program
# started in: the computer solves a small maze and shows the route until a
# key; Esc in play returns at once; a key while the random show generates its
# first maze returns as soon as that maze is generated, before it is drawn.
# shellcheck source=lib.bash
. "$(dirname "$0")/lib.bash"
start_xvfb
replay_picture menu ""

now() { date +%s.%N; }

start_program
wait_for_window
expect_screen menu 5

# Choice 2: the maze is generated, drawn and searched, and the route stays
# up with "Press" and "any key" until a key is pressed.
script="2{Enter}8{Enter}3{Enter}"
replay_seconds route "$script"
xdotool key --delay 30 2 Return 8 Return 3 Return
expect_second route 20
echo "the program started at second $second"
xdotool key space
script+=" "
expect_screen menu 5

# Choice 1 typed as "1": the instructions, a key, then play on a fresh maze,
# the cursor blinking in the start cell.  Esc leaves play for the menu.
script+="1{Enter}8{Enter}3{Enter} "
replay_last_frames play "$script" 10
xdotool key --delay 30 1 Return 8 Return 3 Return space
expect_second play 20
pressed=$(now)
xdotool key Escape
script+="{Esc}"
expect_screen menu 2
echo "Esc in play: the menu after $(calc "$shot_at - $pressed") s"

# Choice 3: the key pressed straight after the answer is found once the
# first maze is generated.  Found only after that maze's finale, it would
# bring the menu back at least two seconds later.
answered=$(replay_time "${script}3")
generated=$(replay_time "${script}3{Enter}")
generation=$(calc "$generated - $answered")
finale=$(calc "$(replay_time "${script}3{Enter}{pause:$(calc "$generation + 0.1")} ") - $generated")
echo "the first maze of the show takes $generation s to generate, its finale $finale s more"
check "$finale > 1.5" || fail "the finale is too short to tell the two checks apart"
pressed=$(now)
xdotool key --delay 30 3 Return space
expect_screen menu $((${generation%.*} + 5))
took=$(calc "$shot_at - $pressed")
# The menu came after the last screenshot without it: however slow the
# screenshots, that one was taken before the menu came.
before=$(calc "${shot_before:-$pressed} - $pressed")
echo "random show: the menu after $before to $took s"
# Half way between the menu after the first check and after the second.
check "$before < $generation + 0.2 + $finale / 2" ||
  fail "the show went on after its first maze was generated (not yet the menu after $before s)"

xdotool key --delay 30 0 Return
wait_for_exit 5
[ "$exit_status" -eq 0 ] || fail "choice 0 ended the run with status $exit_status, not 0"
expect_quiet_stderr "the modes"
echo "ok: route, Esc in play and the random show's first check all return to the menu"
