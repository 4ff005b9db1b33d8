#!/usr/bin/env bash
# Without a display SDL would quietly draw into memory: the program must say
# it has no colour graphics screen and end with status 1.  A driver without a
# screen that the user asks for by name counts as a screen.
. "$(dirname "$0")/lib.bash"

status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$orbiline" \
  >"$work/stdout" 2>"$work/stderr" </dev/null || status=$?
[ "$status" -eq 1 ] || fail "exit status $status without a display, not 1"
printf 'Must have Color/Graphics card!\nreturning to DOS\n' >"$work/expected"
cmp -s "$work/stdout" "$work/expected" ||
  fail "stdout without a display: $(od -c "$work/stdout" | head -5)"
[ -s "$work/stderr" ] && fail "the program wrote to stderr: $(cat "$work/stderr")"

for driver in offscreen dummy; do
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=$driver SDL_AUDIODRIVER=dummy "$orbiline" \
    >"$work/stdout" 2>"$work/stderr" </dev/null &
  program_pid=$!
  sleep 1
  kill -0 "$program_pid" 2>/dev/null ||
    fail "with SDL_VIDEODRIVER=$driver the program ended: $(cat "$work/stdout")"
  kill -TERM "$program_pid"
  wait_for_exit 5
  [ "$exit_status" -eq 0 ] || fail "SIGTERM with SDL_VIDEODRIVER=$driver: status $exit_status"
  [ -s "$work/stdout" ] && fail "with SDL_VIDEODRIVER=$driver stdout has: $(cat "$work/stdout")"
done
echo "ok: no display gives the two lines and status 1; asked-for drivers run"
