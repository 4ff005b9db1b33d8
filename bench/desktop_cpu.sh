#!/usr/bin/env bash
# What the desktop program costs the machine, run as a user runs it (no SDL
# variable set) under a virtual X server with a sound server running
# (PulseAudio with a null sink, when it is installed): the processor time it
# takes, from /proc/PID/stat (user and system), over RUN_SECONDS in each of
# these states, the median of RUNS runs; how often it goes to sleep and is
# woken, a second (the voluntary context switches of all its threads); its
# threads and resident memory at the end of the run; and the X server's and
# the sound server's processor time beside it.
#   the random show in the 960x720 window of a 1280x1024 screen
#   the random show fullscreen on a 1920x1440 screen
#   standing in play on the largest maze (61 x 18)
#   waiting at the menu
#   the screen saver, --show, on the whole of a 1280x1024 screen
#   the random show in a window on Wayland (weston, DISPLAY unset), when
#   weston is installed
#
#   bench/desktop_cpu.sh [ORBILINE [RUNS [RUN_SECONDS [STATES]]]]
#     ORBILINE defaults to build/bench/src/orbiline; STATES, a pattern
#     (grep -E), picks the states to measure by name, all by default
set -euo pipefail
orbiline=${1:-build/bench/src/orbiline}
runs=${2:-3}
seconds=${3:-10}
states=${4:-.}
[ -x "$orbiline" ] || { echo "no $orbiline: build the target orbiline" >&2; exit 2; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/orbiline-cpu.XXXXXX")
xvfb_pid=""
program_pid=""
pulse_pid=""
weston_pid=""
cleanup() {
  local pid
  for pid in "$program_pid" "$weston_pid" "$xvfb_pid" "$pulse_pid"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
  return 0
}
trap cleanup EXIT

ticks() { [ -n "$1" ] && awk '{ print $14 + $15 }' "/proc/$1/stat" || echo 0; }
switches() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# A sound server as a desktop runs one, for every state.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" "$work/pulse-home"
chmod 700 "$XDG_RUNTIME_DIR"
if command -v pulseaudio >/dev/null; then
  HOME="$work/pulse-home" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
    --load="module-native-protocol-unix" --load="module-null-sink sink_name=orbiline" \
    --load="module-always-sink" >"$work/pulseaudio.log" 2>&1 &
  pulse_pid=$!
  export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
  sleep 1
fi

# One run: a screen of size $1, the program with options $2 ("wayland" first
# runs it on weston), the keys $3 typed and $4 seconds waited before
# measuring.  Prints the program's, the X server's and the sound server's
# share of a core in percent, its wake-ups a second, its threads and its
# resident megabytes.
measure() {
  local screen=$1 options=$2 keys=$3 settle=$4 wayland=""
  if [[ $options == wayland* ]]; then
    wayland=1
    options=${options#wayland}
  fi
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  local tries=100
  until [ -s "$work/display" ] || [ $((tries -= 1)) -eq 0 ]; do sleep 0.05; done
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
  local target=(env -u SDL_RENDER_DRIVER -u SDL_FRAMEBUFFER_ACCELERATION -u SDL_VIDEODRIVER
    -u SDL_AUDIODRIVER)
  if [ -n "$wayland" ]; then
    weston --backend=x11-backend.so --use-pixman --socket=orbiline-cpu --idle-time=0 \
      --width=1280 --height=1024 >/dev/null 2>&1 &
    weston_pid=$!
    sleep 2
    target+=(-u DISPLAY WAYLAND_DISPLAY=orbiline-cpu)
  fi
  # shellcheck disable=SC2086  # the options as words
  "${target[@]}" "$orbiline" $options >/dev/null 2>&1 &
  program_pid=$!
  if [ -z "$wayland" ]; then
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
  else
    sleep 1
  fi
  sleep "$settle"
  local tick program0 server0 sound0 woken0 program1 server1 sound1 woken1 t0 t1
  tick=$(getconf CLK_TCK)
  program0=$(ticks "$program_pid")
  server0=$(ticks "$xvfb_pid")
  sound0=$(ticks "$pulse_pid")
  woken0=$(switches "$program_pid")
  t0=$EPOCHREALTIME
  sleep "$seconds"
  program1=$(ticks "$program_pid")
  server1=$(ticks "$xvfb_pid")
  sound1=$(ticks "$pulse_pid")
  woken1=$(switches "$program_pid")
  t1=$EPOCHREALTIME
  local threads rss
  threads=$(awk '/^Threads:/ { print $2 }' "/proc/$program_pid/status")
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$program_pid/status")
  kill -TERM "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
  if [ -n "$weston_pid" ]; then
    kill "$weston_pid"
    wait "$weston_pid" 2>/dev/null || true
    weston_pid=""
  fi
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
  awk -v p0="$program0" -v p1="$program1" -v s0="$server0" -v s1="$server1" -v a0="$sound0" \
    -v a1="$sound1" -v w0="$woken0" -v w1="$woken1" -v t0="$t0" -v t1="$t1" -v tick="$tick" \
    -v threads="$threads" -v rss="$rss" 'BEGIN {
      d = t1 - t0
      printf "%.1f %.1f %.1f %.1f %d %.1f\n", 100 * (p1 - p0) / tick / d,
        100 * (s1 - s0) / tick / d, 100 * (a1 - a0) / tick / d, (w1 - w0) / d, threads, rss / 1024 }'
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
[ -n "$pulse_pid" ] && echo "with a sound server: PulseAudio, a null sink"
echo
echo "| state | CPU (% of a core) | X server | sound server | wake-ups a second | threads | resident (MB) |"
echo "|---|---|---|---|---|---|---|"
while IFS='|' read -r name screen options keys settle; do
  if [[ $options == wayland* ]] && ! command -v weston >/dev/null; then continue; fi
  grep -qE -- "$states" <<<"$name" || continue
  for ((r = 1; r <= runs; r++)); do
    measure "$screen" "$options" "$keys" "$settle" </dev/null
  done >"$work/runs"
  column() { cut -d' ' -f"$1" "$work/runs" | median; }
  cpu=$(column 1)
  threads=$(cut -d' ' -f5 "$work/runs" | sort -n | tail -1)
  echo "| $name | $cpu ($(cut -d' ' -f1 "$work/runs" | tr '\n' ' ' | sed 's/ $//')) | $(column 2) | $(column 3) | $(column 4) | $threads | $(column 6) |"
done <<'STATES'
random show, 960x720 window|1280x1024||3 Return|2
random show, fullscreen 1920x1440|1920x1440|--fullscreen|3 Return|2
standing in play, 61 x 18|1280x1024||1 Return 6 1 Return 1 8 Return space|8
waiting at the menu|1280x1024|||1
screen saver (--show), fullscreen 1280x1024|1280x1024|--show||2
random show on Wayland (weston, no DISPLAY), window|1280x1024|wayland--show --window||2
STATES
echo
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
