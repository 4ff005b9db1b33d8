#!/usr/bin/env bash
# The command line: help, version and refusals; --second gives the mazes of
# the replay with the same second; --monitor colours the picture as a
# monochrome monitor; --scale integer draws whole multiples of each pixel
# with black bars round them; --fullscreen starts on the whole screen; --calm
# comes to rest on the same picture.
# shellcheck source=lib.bash
. "$(dirname "$0")/lib.bash"

status=0
"$orbiline" --help >"$work/help" 2>"$work/stderr" || status=$?
[ "$status" -eq 0 ] || fail "--help: exit status $status"
grep -q "^Usage: orbiline \[options\]" "$work/help" || fail "--help: $(head -3 "$work/help")"
[ -s "$work/stderr" ] && fail "--help wrote to stderr: $(cat "$work/stderr")"
"$orbiline" --version >"$work/version" || fail "--version failed"
grep -qE "^orbiline [0-9]+\.[0-9]+\.[0-9]+$" "$work/version" || fail "--version: $(cat "$work/version")"
# The manual page and the README list the options --help lists.
root=$(cd "$here/../.." && pwd)
for option in $(grep -oE '(^|[ ,])--?[a-z][a-z-]+' "$work/help" | tr -d ' ,' | sort -u); do
  grep -qF -- "$option" "$root/README.md" || fail "the README does not list $option"
  grep -qF -- "${option//-/\\-}" "$root/data/orbiline.6" || fail "the manual page does not list $option"
done
for bad in "--frobnicate" "--second 60" "--scale=blurry" "extra"; do
  status=0
  # shellcheck disable=SC2086  # the options as words
  "$orbiline" $bad >"$work/stdout" 2>"$work/stderr" </dev/null || status=$?
  [ "$status" -eq 2 ] || fail "'$bad': exit status $status, not 2"
  [ -s "$work/stdout" ] && fail "'$bad' wrote to stdout: $(cat "$work/stdout")"
  [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "'$bad': stderr is not one line: $(cat "$work/stderr")"
  echo "refused: $(head -1 "$work/stderr")"
done

start_xvfb
# The computer's route on a small maze of second 17: the same with --second 17.
route="2{Enter}8{Enter}3{Enter}"
"$replay" --second 17 --keys "$route" --png "$work/route.png" >/dev/null
convert "$work/route.png" -depth 8 "$work/route.ppm"
start_program --second 17
wait_for_window
xdotool key --delay 30 2 Return 8 Return 3 Return
expect_screen route 20
end_program "--second 17"

# The same route in green: four levels of the phosphor.  And the menu, in
# amber, with whole multiples of each pixel: 4 x 5 in a window of 1280 x 1012
# (the largest the screen shows whole).
$tool recolour green 1 "$work/route.ppm" "$work/route-green.ppm"
replay_picture menu ""
start_program --second 17 --monitor green
wait_for_window
xdotool key --delay 30 2 Return 8 Return 3 Return
expect_screen route-green 20
$tool colours "$work/screen-route-green.ppm" | tr '\n' ' ' >"$work/colours"
echo "green route: colours $(cat "$work/colours")"
# Walls in white, the route in magenta: the brightest level and the first.
[ "$(cat "$work/colours")" = "000000 115511 33ff33 " ] ||
  fail "the green route is not in its levels of green: $(cat "$work/colours")"
end_program "--monitor green"

start_program --scale integer --monitor amber
wait_for_window
$tool recolour amber 1 "$work/menu.ppm" "$work/menu-amber.ppm"
xdotool windowmove "$window" 0 0 windowsize "$window" 1280 1012
integer_blocks() {
  screenshot "$work/integer.ppm" &&
    $tool blocks "$work/integer.ppm" "$work/menu-amber.ppm" 0 6 4 5 >"$work/blocks.txt"
}
wait_until 5 "--scale integer at 1280x1012 (see $work/blocks.txt)" integer_blocks
end_program "--scale integer --monitor amber"

start_program --fullscreen
wait_for_window
wait_until 5 "--fullscreen: the window is not the screen" screen_sized
expect_screen menu 5
end_program "--fullscreen"

# Calm eases the picture's changes, but comes to rest on the very picture.
start_program --calm
wait_for_window
expect_screen menu 5
end_program "--calm"
echo "ok: help, version, refusals, --second, --monitor, --scale integer, --fullscreen and --calm"
