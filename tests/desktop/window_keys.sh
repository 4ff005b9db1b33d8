#!/usr/bin/env bash
# The window's own keys, which the program never sees: Pause holds the
# machine still until the next key, which goes no further; Ctrl+F8 mutes and
# unmutes; Ctrl+F5 saves the picture and a large copy as PNG.  The title
# says which.
# shellcheck source=lib.bash
. "$(dirname "$0")/lib.bash"
start_xvfb
replay_picture typed "13"
replay_picture refused-muted "13{Enter}"
replay_picture refused "13{Enter}7{Enter}"
replay_picture menu ""

pictures="$work/pictures"
mkdir -p "$pictures"
XDG_PICTURES_DIR="$pictures" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" start_program
wait_for_window
expect_screen menu 5

# The key that ends a pause is not typed: "1", Pause, "2", "3" types 13.
xdotool key 1 Pause
expect_title '^Orbiline \(paused\)$' 2
xdotool key 2
expect_title '^Orbiline$' 2
xdotool key 3
expect_screen typed 5

# Muted, a refused answer makes no sound; the sound comes back with the next
# Ctrl+F8.
xdotool key ctrl+F8
expect_title '^Orbiline \(muted\)$' 2
xdotool key Return
expect_screen refused-muted 5
xdotool key ctrl+F8
expect_title '^Orbiline$' 2
xdotool key 7 Return
expect_screen refused 5
sleep 0.5

# Ctrl+F5: the picture as it stands, and four times larger at 4:3.
xdotool key ctrl+F5
expect_title '^Orbiline: screenshot ' 2
shots=("$pictures"/Orbiline/orbiline-*.png)
[ ${#shots[@]} -eq 2 ] || fail "Ctrl+F5 wrote ${#shots[@]} files: ${shots[*]}"
large=$(ls "$pictures"/Orbiline/orbiline-*-1280x960.png)
small=${large%-1280x960.png}.png
[ -f "$small" ] || fail "Ctrl+F5 wrote ${shots[*]}"
[[ $(window_title) == *"$small"* ]] || fail "the title does not say where: $(window_title)"
[ "$(identify -format %wx%h "$large")" = 1280x960 ] || fail "the large copy is $(identify -format %wx%h "$large")"
convert "$small" -depth 8 "$work/shot.ppm"
cmp -s "$work/shot.ppm" "$work/refused.ppm" || fail "the screenshot is not the picture the replay draws"

# In the middle of the show: paused, the picture holds still for two seconds.
xdotool key --delay 30 3 Return
sleep 1.5
xdotool key Pause
expect_title 'paused' 2
# The last frame before the pause reaches the window.
sleep "$(scaled 0.2)"
screenshot "$work/held-0.ppm"
for i in 1 2 3 4; do
  sleep 0.5
  screenshot "$work/held-$i.ppm"
  cmp -s "$work/held-0.ppm" "$work/held-$i.ppm" || fail "the picture moved $((i * 5))00 ms into the pause"
done
xdotool key space
expect_title '^Orbiline$' 2
moving() { screenshot "$work/moving.ppm" && ! cmp -s "$work/held-0.ppm" "$work/moving.ppm"; }
wait_until 5 "the show did not go on after the pause" moving
end_program "the window's keys"

# One beep, for the refused answer made while not muted.
$tool tone "$work/audio.raw" 48000 >"$work/tones.txt"
[ "$(wc -l <"$work/tones.txt")" -eq 1 ] || fail "expected one tone, heard: $(cat "$work/tones.txt")"
echo "ok: Pause holds the picture and swallows its key, Ctrl+F8 mutes, Ctrl+F5 saves both pictures"
