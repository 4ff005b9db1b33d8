#!/usr/bin/env bash
# Without a display SDL would quietly draw into memory: the program must say
# it has no colour graphics screen, as it always did, and end with status 1,
# with one line on stderr that says why in today's words.  A driver without a
# screen that the user asks for by name counts as a screen.  (The one SDL
# falls back to, offscreen, loads the system's EGL, which leaves allocations
# behind when it is unloaded, so a leak-checked build would fail on it; the
# dummy driver takes the same way through the program.)
# shellcheck source=lib.bash
. "$(dirname "$0")/lib.bash"

status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$orbiline" \
  >"$work/stdout" 2>"$work/stderr" </dev/null || status=$?
[ "$status" -eq 1 ] || fail "exit status $status without a display, not 1"
printf 'Must have Color/Graphics card!\nreturning to DOS\n' >"$work/expected"
cmp -s "$work/stdout" "$work/expected" ||
  fail "stdout without a display: $(od -c "$work/stdout" | head -5)"
[ "$(cat "$work/stderr")" = "orbiline: no graphical display (is DISPLAY or WAYLAND_DISPLAY set?)" ] ||
  fail "stderr without a display: $(cat "$work/stderr")"

# A display that cannot be opened is named.
status=0
env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:9999 "$orbiline" \
  >"$work/stdout" 2>"$work/stderr" </dev/null || status=$?
[ "$status" -eq 1 ] || fail "exit status $status with a display that is not there, not 1"
cmp -s "$work/stdout" "$work/expected" ||
  fail "stdout with a display that is not there: $(od -c "$work/stdout" | head -5)"
if [ "$(wc -l <"$work/stderr")" -ne 1 ] ||
  ! grep -q "^orbiline: cannot open the display ':9999'" "$work/stderr"; then
  fail "stderr with a display that is not there: $(cat "$work/stderr")"
fi

env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$orbiline" \
  >"$work/stdout" 2>"$work/stderr" </dev/null &
program_pid=$!
sleep 1
kill -0 "$program_pid" 2>/dev/null ||
  fail "with SDL_VIDEODRIVER=dummy the program ended: $(cat "$work/stdout")"
kill -TERM "$program_pid"
wait_for_exit 5
[ "$exit_status" -eq 0 ] || fail "SIGTERM with SDL_VIDEODRIVER=dummy: status $exit_status"
[ -s "$work/stdout" ] && fail "with SDL_VIDEODRIVER=dummy stdout has: $(cat "$work/stdout")"
[ -s "$work/stderr" ] && fail "with SDL_VIDEODRIVER=dummy stderr has: $(cat "$work/stderr")"
echo "ok: no display gives the two lines and status 1; an asked-for driver runs"
