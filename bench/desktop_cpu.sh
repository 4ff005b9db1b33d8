#!/usr/bin/env bash
# What the desktop program costs the machine, run as a user runs it (no SDL
# variable set) under a virtual X server: the processor time it takes, from
# /proc/PID/stat (user and system), over RUN_SECONDS in each of these states,
# the median of RUNS runs; its threads and resident memory at the end of the
# run; and the X server's processor time beside it.
#   the random show in the 960x720 window of a 1280x1024 screen
#   the random show fullscreen on a 1920x1440 screen
#   standing in play on the largest maze (61 x 18)
#   waiting at the menu
#   the screen saver, --show, on the whole of a 1280x1024 screen
#
#   bench/desktop_cpu.sh [ORBILINE [RUNS [RUN_SECONDS]]]
#     ORBILINE defaults to build/bench/src/orbiline
set -euo pipefail
orbiline=${1:-build/bench/src/orbiline}
runs=${2:-3}
seconds=${3:-10}
[ -x "$orbiline" ] || { echo "no $orbiline: build the target orbiline" >&2; exit 2; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/orbiline-cpu.XXXXXX")
xvfb_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
  return 0
}
trap cleanup EXIT

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One run: a screen of size $1, the program with options $2, the keys $3
# typed and $4 seconds waited before measuring.  Prints the program's and
# the X server's share of a core in percent, its threads and its resident
# megabytes.
measure() {
  local screen=$1 options=$2 keys=$3 settle=$4
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  local tries=100
  until [ -s "$work/display" ] || [ $((tries -= 1)) -eq 0 ]; do sleep 0.05; done
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
  # shellcheck disable=SC2086  # the options as words
  env -u SDL_RENDER_DRIVER -u SDL_FRAMEBUFFER_ACCELERATION -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER \
    "$orbiline" $options >/dev/null 2>&1 &
  program_pid=$!
  local window
  window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Orbiline' | head -n1)
  sleep 1
  # Without a window manager the keyboard follows the pointer (and a moving
  # pointer would end the screen saver, which takes no keys).
  if [ -n "$keys" ]; then
    xdotool mousemove --window "$window" 20 20
    # shellcheck disable=SC2086  # one xdotool argument per key
    xdotool key --delay 60 $keys
  fi
  sleep "$settle"
  local tick program0 server0 program1 server1 t0 t1
  tick=$(getconf CLK_TCK)
  program0=$(ticks "$program_pid")
  server0=$(ticks "$xvfb_pid")
  t0=$EPOCHREALTIME
  sleep "$seconds"
  program1=$(ticks "$program_pid")
  server1=$(ticks "$xvfb_pid")
  t1=$EPOCHREALTIME
  local threads rss
  threads=$(awk '/^Threads:/ { print $2 }' "/proc/$program_pid/status")
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$program_pid/status")
  kill -TERM "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
  awk -v p0="$program0" -v p1="$program1" -v s0="$server0" -v s1="$server1" -v t0="$t0" \
    -v t1="$t1" -v tick="$tick" -v threads="$threads" -v rss="$rss" 'BEGIN {
      printf "%.1f %.1f %d %.1f\n", 100 * (p1 - p0) / tick / (t1 - t0),
        100 * (s1 - s0) / tick / (t1 - t0), threads, rss / 1024 }'
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
echo
echo "| state | CPU (% of a core) | X server (% of a core) | threads | resident (MB) |"
echo "|---|---|---|---|---|"
while IFS='|' read -r name screen options keys settle; do
  for ((r = 1; r <= runs; r++)); do
    measure "$screen" "$options" "$keys" "$settle" </dev/null
  done >"$work/runs"
  cpu=$(cut -d' ' -f1 "$work/runs" | median)
  server=$(cut -d' ' -f2 "$work/runs" | median)
  threads=$(cut -d' ' -f3 "$work/runs" | sort -n | tail -1)
  rss=$(cut -d' ' -f4 "$work/runs" | median)
  echo "| $name | $cpu ($(cut -d' ' -f1 "$work/runs" | tr '\n' ' ' | sed 's/ $//')) | $server | $threads | $rss |"
done <<'STATES'
random show, 960x720 window|1280x1024||3 Return|2
random show, fullscreen 1920x1440|1920x1440|--fullscreen|3 Return|2
standing in play, 61 x 18|1280x1024||1 Return 6 1 Return 1 8 Return space|8
waiting at the menu|1280x1024|||1
screen saver (--show), fullscreen 1280x1024|1280x1024|--show||2
STATES
echo
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
