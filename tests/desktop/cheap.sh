#!/usr/bin/env bash
# Run as a user runs it, with no SDL variable, on a display whose only
# OpenGL draws on the processor: the program presents through the window's
# own surface, never loads the GL stack, runs few threads, and in a plain
# build the random show stays well within a core.  (The tight figures are
# measured by bench/desktop_cpu.sh.)
# shellcheck source=lib.bash
. "$(dirname "$0")/lib.bash"
start_xvfb
replay_picture menu ""

start_program
wait_for_window
expect_screen menu 5
if grep -E 'libGLX_mesa|_dri\.so|libgallium|libLLVM' "/proc/$program_pid/maps" >"$work/gl.txt"; then
  fail "the GL stack is loaded: $(head -3 "$work/gl.txt")"
fi
xdotool key --delay 30 3 Return
sleep 1
cpu=$(cpu_percent "$program_pid" 3)
threads=$(awk '/^Threads:/ { print $2 }' "/proc/$program_pid/status")
echo "random show: ${cpu}% of a core, $threads threads"
# The sanitizers alone make the program ten times dearer (about half a core
# on a busy machine, against 5% without them), so the bound holds for a plain
# build; the other checks hold for both.
if [ "$build_kind" = plain ]; then
  check "$cpu <= 40" || fail "the random show used ${cpu}% of a core"
fi
[ "$threads" -le 4 ] || fail "the program runs $threads threads"
end_program "the random show"
echo "ok: no GL stack, ${cpu}% of a core and $threads threads in the random show"
