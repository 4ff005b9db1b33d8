#!/usr/bin/env bash
# A program left alone lets the machine sleep: waiting at the menu and while
# paused it wakes about once a second (to look for a signal), standing in
# play only when the cursor's walls change, about 15 times a second; and it
# still answers a key at once.
# shellcheck source=lib.bash
. "$(dirname "$0")/lib.bash"
start_xvfb
replay_picture menu ""

start_program
wait_for_window
expect_screen menu 5
sleep 1
menu=$(wakeups 4)
echo "waiting at the menu: $menu wake-ups a second"
check "$menu <= 3" || fail "the menu wakes the program $menu times a second"
# Woken by a key, at once: the refusal is on the screen well within a second.
replay_picture refused "7{Enter}"
xdotool key 7 Return
expect_screen refused 2

xdotool key Pause
expect_title 'paused' 2
sleep 1
paused=$(wakeups 3)
echo "paused: $paused wake-ups a second"
check "$paused <= 3" || fail "a paused program wakes $paused times a second"
xdotool key space
expect_title '^Orbiline$' 2

# The largest maze, standing in play: the cursor's walls change 15 times a
# second.
xdotool key --delay 40 Escape 1 Return 6 1 Return 1 8 Return space
sleep 6
play=$(wakeups 4)
echo "standing in play on 61 x 18: $play wake-ups a second"
check "$play <= 24" || fail "standing in play wakes the program $play times a second"
end_program "standing in play"
echo "ok: $menu wake-ups a second at the menu, $paused paused, $play standing in play"
