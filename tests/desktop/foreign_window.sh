#!/usr/bin/env bash
# -window-id: the show drawn into a window someone else made (here a plain
# window of the test's own, which nothing else draws into), centred and
# letterboxed in black at whatever size it has, following its resizes; the
# program never makes a window of its own, and ends with status 0 and not a
# word when the window goes away.  Then -root on the root window.
# shellcheck source=lib.bash
. "$(dirname "$0")/lib.bash"
start_xvfb
second=5
replay_frame_index "3{Enter}" 12 show

# How many different frames of the show the pictures PREFIX-*.ppm hold.
frames_seen() {
  $tool lookup "$work/show.txt" "$1"-*.ppm >"$work/lookup.txt"
  awk '$2 != "none" { print $2 }' "$work/lookup.txt" | sort -un | wc -l
}

$tool window 1000 720 >"$work/foreign.txt" &
foreign_pid=$!
helper_pids+=("$foreign_pid")
wait_until 10 "the test's window did not appear" test -s "$work/foreign.txt"
window=$(cat "$work/foreign.txt")
start_program -window-id "$window" --second $second
# The show's first seconds as the replay draws them, in the middle of the
# 1000 x 720 window, black at either side.
$tool grab "$window" 4 "$work/shown" >"$work/grabbed.txt" || fail "no pictures of the window"
xdotool search --name '^Orbiline$' >/dev/null && fail "the program made a window of its own"
frames=$(frames_seen "$work/shown")
echo "of $(cat "$work/grabbed.txt") pictures of the window, $frames different frames of the show"
[ "$frames" -ge 20 ] || fail "only $frames frames of the show were seen in the window"

# Resized, it is drawn for its new size: here with black above and below.
xdotool windowsize "$window" 1280 1000
$tool grab "$window" 2 "$work/resized" >"$work/grabbed.txt" || fail "no pictures of the window"
frames=$(frames_seen "$work/resized")
echo "resized to 1280x1000: of $(cat "$work/grabbed.txt") pictures, $frames frames of the show"
[ "$frames" -ge 10 ] || fail "only $frames frames of the show were seen after the resize"
last=$(printf '%s/resized-%03d.ppm' "$work" "$(cat "$work/grabbed.txt")")
[ "$(identify -format %wx%h "$last")" = 1280x1000 ] || fail "the window was not resized"

kill "$foreign_pid"
wait_for_exit 2
[ "$exit_status" -eq 0 ] || fail "the window went away: exit status $exit_status"
expect_quiet_stderr "the window went away"

# The root window, as XScreenSaver's hacks draw without a window of their
# own; the picture 1280x960 on the 1280x1024 screen.
start_program -root --second $second
root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
$tool grab "$root" 3 "$work/root" >"$work/grabbed.txt" || fail "no pictures of the screen"
frames=$(frames_seen "$work/root")
echo "-root: of $(cat "$work/grabbed.txt") pictures of the screen, $frames frames of the show"
[ "$frames" -ge 10 ] || fail "only $frames frames of the show were seen on the root window"
end_program "-root" 1
echo "ok: the show in someone else's window, at its every size, and on the root window"
