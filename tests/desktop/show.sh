#!/usr/bin/env bash
# --show: the random show from the start, as a screen saver.  Black until the
# show begins, so the menu it starts from is never seen; then the show itself,
# its first maze exactly as the replay draws it for the same second; no sound
# device opened; and the end, with status 0 within a second, at a
# key, a click, a movement of the mouse, or SIGTERM.
# shellcheck source=lib.bash
. "$(dirname "$0")/lib.bash"
start_xvfb
# At this second the first maze's mosaic stays on screen for nearly two
# seconds while the next maze is counted out, so a busy machine's slow
# screenshots still catch it (at some seconds it stays only a third of one).
second=41

# The replay's frames of the show's first seconds, and the number of the
# last frame shown before Enter reached the menu.
replay_frame_index "3{Enter}" 2.5 frames
answered=$(replay_time "3")
menu_frames=$(awk "BEGIN { printf \"%d\", $answered * 60 }")
# The first maze once its mosaic is painted, as it stays while the next one
# is generated (all but the text rows at the top and bottom).
generated=$(replay_time "3{Enter}")
"$replay" --second $second --keys "3{Enter}{pause:$(calc "$generated - $answered + 0.1")}" \
  --idle 0 --png "$work/mosaic.png" >/dev/null
convert "$work/mosaic.png" -depth 8 "$work/mosaic.ppm"

# Pictures of the window from the moment it appears, as fast as they come.
$tool grab Orbiline 1.5 "$work/start" >"$work/grabbed.txt" &
grabber=$!
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" start_program --show --window --second $second
wait "$grabber" || fail "no pictures of the window's first moments"
find_window
expect_area mosaic 20 0 16 320 176
echo "the first maze's mosaic is the replay's"
$tool lookup "$work/frames.txt" "$work"/start-*.ppm >"$work/lookup.txt"
shown=0
while read -r shot first _; do
  if [ "$first" = none ]; then
    [ "$($tool colours "$shot")" = 000000 ] || fail "$shot is neither black nor a frame of the show"
  elif [ "$first" -le "$menu_frames" ]; then
    fail "$shot shows frame $first, from before the show began (frames 1 to $menu_frames)"
  else
    shown=$((shown + 1))
  fi
done <"$work/lookup.txt"
[ "$shown" -gt 0 ] || fail "no picture of the first moments showed the show"
echo "of $(cat "$work/grabbed.txt") pictures in the first moments, $shown show the show, the rest black"
end_program "the show" 1
[ -e "$work/audio.raw" ] && fail "the show opened the sound device without --sound"

# Fullscreen unless --window.  The show plays no tone, so even with --sound
# no sound device is opened: one is opened only while a tone sounds.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" start_program --show --sound
find_window
wait_until 5 "--show is not fullscreen" screen_sized
sleep 1
[ -e "$work/audio.raw" ] && fail "--show --sound opened the sound device with no tone to play"

ends=(key click motion term)
for how in "${ends[@]}"; do
  [ -n "$program_pid" ] || { start_program --show --window; find_window; }
  sleep 1.5
  kill -0 "$program_pid" 2>/dev/null || fail "the show ended before the $how"
  case $how in
    key) xdotool key a ;;
    click) xdotool click 1 ;;
    motion) xdotool mousemove_relative -- 40 0 ;;
    term) kill -TERM "$program_pid" ;;
  esac
  wait_for_exit 1
  [ "$exit_status" -eq 0 ] || fail "the $how: exit status $exit_status"
  expect_quiet_stderr "the show ended by a $how"
  echo "the $how ended the show"
done
echo "ok: black until the show, the show as the replay draws it, silent, ended by any input"
