#!/usr/bin/env bash
# A refused menu choice beeps: 800 Hz for four ticks of the PC's clock, as a
# square wave that starts and ends without a click.  SDL's disk audio driver
# writes what the program plays to a file, in real time.
# shellcheck source=lib.bash
. "$(dirname "$0")/lib.bash"
start_xvfb
replay_picture menu ""
replay_picture refused "7{Enter}"

SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" start_program
wait_for_window
expect_screen menu 5
xdotool key 7 Return
expect_screen refused 5
# The beep has the time to reach the sound file.
sleep "$(scaled 0.6)"
end_program "the beep"

$tool tone "$work/audio.raw" 48000 >"$work/tones.txt"
cat "$work/tones.txt"
[ "$(wc -l <"$work/tones.txt")" -eq 1 ] || fail "expected one tone, heard: $(cat "$work/tones.txt")"
read -r _ _ _ seconds _ hz _ first _ peak <"$work/tones.txt"
python3 - "$seconds" "$hz" "$first" "$peak" <<'PY' || fail "the beep is not right: $(cat "$work/tones.txt")"
import sys
seconds, hz, first, peak = map(float, sys.argv[1:])
ok = abs(seconds - 4 / 18.2) < 0.01 and abs(hz - 800) < 8 and first < peak / 20 and peak > 1000
sys.exit(0 if ok else 1)
PY
echo "ok: one beep of ${seconds} s at ${hz} Hz"
