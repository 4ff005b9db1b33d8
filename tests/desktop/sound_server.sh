#!/usr/bin/env bash
# On a desktop with a sound server (PulseAudio, with a null sink): no stream
# and no sound thread while nothing sounds, at the menu and while muted; one
# stream while a beep sounds, and the beep itself in the sink's monitor;
# gone again after a quiet moment.  And the machine left alone at the menu:
# almost no wake-ups.
# shellcheck source=lib.bash
. "$(dirname "$0")/lib.bash"
start_xvfb
start_sound_server
replay_picture menu ""
replay_picture refused "7{Enter}"

start_program
wait_for_window
expect_screen menu 5
sleep 1
[ "$(sink_inputs)" -eq 0 ] || fail "a stream is open at the menu: $(pactl list short sink-inputs)"
[ "$(threads)" -eq 1 ] || fail "$(threads) threads at the menu"
menu_wakeups=$(wakeups 3)
echo "at the menu: $menu_wakeups wake-ups a second, one thread, no stream"
check "$menu_wakeups < 5" || fail "the menu wakes the program $menu_wakeups times a second"

# Two seconds of the sink's monitor, 48000 two-byte samples a second; parec
# keeps what it holds when it is ended by a signal, so head ends it.
parec -d orbiline.monitor --format=s16le --rate=48000 --channels=1 --raw --latency=4800 |
  head -c 192000 >"$work/monitor.raw" &
recorder=$!
helper_pids+=("$recorder")
# The recorder is listening before the beep.
sleep "$(scaled 0.3)"
xdotool key 7 Return
expect_screen refused 5
[ "$(sink_inputs)" -eq 1 ] || fail "no stream while the beep sounds"
wait "$recorder" || true
$tool tone "$work/monitor.raw" 48000 >"$work/tones.txt"
[ "$(wc -l <"$work/tones.txt")" -eq 1 ] || fail "the sink heard: $(cat "$work/tones.txt")"
read -r _ _ _ seconds _ hz _ <"$work/tones.txt"
check "$seconds > 0.2 && $seconds < 0.24 && $hz > 790 && $hz < 810" ||
  fail "the beep in the sink is not 800 Hz for 0.22 s: $(cat "$work/tones.txt")"
echo "the sink heard $(cat "$work/tones.txt")"
# The device closes after two quiet seconds.
quiet() { [ "$(sink_inputs)" -eq 0 ]; }
wait_until 5 "the stream stays open after the beep" quiet
[ "$(threads)" -eq 1 ] || fail "$(threads) threads once the sound is quiet again"
end_program "the menu with a sound server"

# Muted, a beep opens nothing.
start_program --mute
wait_for_window '^Orbiline \(muted\)$'
expect_screen menu 5
xdotool key 7 Return
expect_screen refused 5
for _ in 1 2 3 4 5; do
  [ "$(sink_inputs)" -eq 0 ] || fail "a stream opened while muted"
  sleep 0.1
done
end_program "muted"
echo "ok: no stream while silent or muted, one for the beep, the beep heard in the sink"
