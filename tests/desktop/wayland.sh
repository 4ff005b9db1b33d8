#!/usr/bin/env bash
# On Wayland without X (a weston session, DISPLAY unset), on a machine with
# no graphics card: the program draws through the compositor's shared memory
# rather than OpenGL, so the software rasteriser never runs: one thread,
# and in a plain build the random show well within a core.  (The tight
# figures are measured by bench/desktop_cpu.sh.)  Weston runs on the test's
# X server, which gives it a keyboard and a pointer: without any, SDL 2's
# Wayland start-up itself fails.
# shellcheck source=lib.bash
. "$(dirname "$0")/lib.bash"
need weston
start_xvfb
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
weston --backend=x11-backend.so --use-pixman --socket=orbiline-test --idle-time=0 \
  --width=1280 --height=1024 >"$work/weston.log" 2>&1 &
helper_pids+=($!)
wait_until 5 "weston did not start (see $work/weston.log)" test -S "$XDG_RUNTIME_DIR/orbiline-test"
sleep 1

# SDL's Wayland video leaves some of its own memory unfreed as it closes.
export LSAN_OPTIONS="suppressions=$here/wayland.supp:print_suppressions=0"
started_at=$(date +%s.%N)
env -u DISPLAY -u SDL_VIDEODRIVER -u SDL_RENDER_DRIVER WAYLAND_DISPLAY=orbiline-test \
  SDL_AUDIODRIVER=dummy "$orbiline" --show --window >"$work/stdout" 2>"$work/stderr" &
program_pid=$!
sleep 3
kill -0 "$program_pid" 2>/dev/null || fail "the program ended on Wayland: $(cat "$work/stderr")"
cpu=$(cpu_percent "$program_pid" 3)
echo "random show on Wayland: ${cpu}% of a core, $(threads) threads"
[ "$(threads)" -eq 1 ] || fail "the program runs $(threads) threads on Wayland"
if [ "$build_kind" = plain ]; then
  check "$cpu <= 30" || fail "the random show used ${cpu}% of a core on Wayland"
fi
# What weston shows, on the test's X server: the show's colours, so the
# frames reach the screen.
screenshot_root "$work/weston.ppm"
[ -n "${ORBILINE_KEEP:-}" ] && cp "$work/weston.ppm" "$ORBILINE_KEEP"
$tool colours "$work/weston.ppm" | tr '\n' ' ' >"$work/colours.txt"
grep -qE '00aa00|aa0000|aa5500|00aaaa|aa00aa|aaaaaa' "$work/colours.txt" ||
  fail "weston shows none of the show's colours: $(cat "$work/colours.txt")"
end_program "the show on Wayland"

# A compositor with no seat at all, where SDL's own start-up would crash:
# the program says so and ends as it does without a display.
weston --backend=headless-backend.so --socket=orbiline-seatless --idle-time=0 \
  >"$work/weston-headless.log" 2>&1 &
helper_pids+=($!)
wait_until 5 "the headless weston did not start (see $work/weston-headless.log)" \
  test -S "$XDG_RUNTIME_DIR/orbiline-seatless"
status=0
env -u DISPLAY -u SDL_VIDEODRIVER WAYLAND_DISPLAY=orbiline-seatless SDL_AUDIODRIVER=dummy \
  timeout "$(scaled 20)" "$orbiline" >"$work/stdout" 2>"$work/stderr" || status=$?
[ "$status" -eq 1 ] || fail "on a seatless compositor: exit status $status, $(cat "$work/stderr")"
grep -q "^orbiline: the Wayland display has no seat" "$work/stderr" ||
  fail "on a seatless compositor, stderr has $(cat "$work/stderr")"
echo "ok: on Wayland the show draws through shared memory at ${cpu}% of a core; a seatless compositor is refused"
