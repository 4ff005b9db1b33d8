# Sourced by the desktop tests (tests/desktop/*.sh): each test gets the paths
# of orbiline and orbiline-replay (and whether they are a sanitized build), a
# private virtual X server and a scratch folder.  A missing tool is a
# failure, never a skip: these tests are the only ones that run the real
# program.
set -euo pipefail

orbiline=${1:?usage: $0 ORBILINE ORBILINE_REPLAY [plain|sanitized]}
replay=${2:?usage: $0 ORBILINE ORBILINE_REPLAY [plain|sanitized]}
# shellcheck disable=SC2034  # read by the tests that time the program
build_kind=${3:-plain}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tool="python3 $here/desktop_tool.py"

work=$(mktemp -d "${TMPDIR:-/tmp}/orbiline-desktop.XXXXXX")
# A user's session has a runtime folder; without one, the Wayland client
# library that SDL probes says so on stderr, which no test expects.  Machines
# that run the tests from no session (CI's) get one of the test's own.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
fi

# Arithmetic on fractions: calc EXPRESSION prints its value; check EXPRESSION
# succeeds when it holds.
calc() { awk "BEGIN { printf \"%.3f\\n\", $* }"; }
check() { awk "BEGIN { exit !($*) }"; }

# How much slower than an idle one this machine runs a process now (see
# desktop_tool.py slowness), measured with the replay solving the largest
# maze: every time limit below is scaled by it, so a busy machine gets the
# time it needs while an idle one fails as soon as before.
slowness=$($tool slowness "$replay" --keys "2{Enter}61{Enter}18{Enter}" --idle 0)
echo "slowness of the machine: $slowness"
# A limit of $1 seconds on this machine now.
scaled() { calc "$1 * $slowness"; }
# The wall time a limit of $1 seconds from now ends at, and whether it has.
deadline_in() { calc "$EPOCHREALTIME + $1 * $slowness"; }
past() { check "$EPOCHREALTIME >= $1"; }

# wait_until LIMIT WHAT COMMAND...: looks again and again until the command
# succeeds, and fails naming WHAT only when a look that began after the
# limit (scaled) has failed too, so the last look judged is never one taken
# before the time was up.
wait_until() {
  local limit=$1 what=$2
  shift 2
  local deadline last
  deadline=$(deadline_in "$limit")
  while :; do
    last=0
    past "$deadline" && last=1
    "$@" && return 0
    [ "$last" -eq 1 ] && fail "$what (after $(scaled "$limit") s)"
    sleep 0.05
  done
}
xvfb_pid=""
program_pid=""
helper_pids=()  # background helpers of a test, ended with it

fail() {
  echo "FAIL: $*" >&2
  echo "(files kept in $work)" >&2
  keep_work=1
  exit 1
}

cleanup() {
  local status=$?
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    kill -KILL "$program_pid" 2>/dev/null || true
  fi
  local pid
  for pid in "${helper_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  [ -z "${keep_work:-}" ] && [ "$status" -eq 0 ] && rm -rf "$work"
  return 0
}
trap cleanup EXIT

need() {
  local t
  for t in "$@"; do
    command -v "$t" >/dev/null || fail "$t is not installed (Debian: xvfb xdotool imagemagick python3)"
  done
}

# Whether Xvfb has told its display; fails if it ended instead.
xvfb_started() {
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  [ -s "$work/display" ]
}

# Starts Xvfb on a display it picks itself and exports DISPLAY.
start_xvfb() {
  need Xvfb xdotool import convert python3
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_until 5 "Xvfb gave no display number" xvfb_started
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
}

# Starts the program in the background as the user would, with the options
# given, and no SDL variable but a sound driver that needs no sound card (and
# the renderer $render_driver, when a test asks for one by name, as a user
# may); its output goes to $work/stdout and $work/stderr.
# A command the program is started through, as a user may (faketime, nice):
# none unless a test sets `launcher`.
launcher=()
start_program() {
  started_at=$(date +%s.%N)
  # With a sound server running (start_sound_server), SDL finds it itself,
  # as it does on a user's desktop.
  local audio=(SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}")
  [ -n "${sound_server:-}" ] && [ -z "${SDL_AUDIODRIVER:-}" ] && audio=(-u SDL_AUDIODRIVER)
  env -u SDL_RENDER_DRIVER -u SDL_FRAMEBUFFER_ACCELERATION -u SDL_VIDEODRIVER \
    ${render_driver:+SDL_RENDER_DRIVER="$render_driver"} \
    "${audio[@]}" "${launcher[@]}" "$orbiline" "$@" \
    >"$work/stdout" 2>"$work/stderr" &
  program_pid=$!
}

# Starts a PulseAudio server of the test's own, as the user runs one, with a
# null sink named orbiline (so nothing needs a sound card), and points the
# program at it; sets sound_server.  Its runtime folder and home are in the
# scratch folder, so it meets no other server.
start_sound_server() {
  need pulseaudio pactl parec
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p "$XDG_RUNTIME_DIR" "$work/pulse-home"
  chmod 700 "$XDG_RUNTIME_DIR"
  HOME="$work/pulse-home" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
    --disable-shm=false --load="module-native-protocol-unix" \
    --load="module-null-sink sink_name=orbiline" --load="module-always-sink" \
    >"$work/pulseaudio.log" 2>&1 &
  helper_pids+=($!)
  sound_server_pid=$!
  export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
  wait_until 5 "PulseAudio does not answer (see $work/pulseaudio.log)" sound_server_answers
  sound_server=1
}

# Whether the sound server answers; fails if it ended instead.
sound_server_answers() {
  kill -0 "$sound_server_pid" 2>/dev/null || fail "PulseAudio did not start: $(cat "$work/pulseaudio.log")"
  pactl info >/dev/null 2>&1
}

# How many streams play into the sound server now.
sink_inputs() { pactl list short sink-inputs | wc -l; }

# How often the program's threads went to sleep and were woken, a second,
# over $1 seconds: the voluntary context switches of /proc/PID/task/*/status.
wakeups() {
  local before after t0 t1
  before=$(cat /proc/"$program_pid"/task/*/status | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s }')
  t0=$(date +%s.%N)
  sleep "$1"
  after=$(cat /proc/"$program_pid"/task/*/status | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s }')
  t1=$(date +%s.%N)
  calc "($after - $before) / ($t1 - $t0)"
}

# The program's threads.
threads() { awk '/^Threads:/ { print $2 }' "/proc/$program_pid/status"; }

# Waits for the program's window, whose title matches $1 (by default just
# "Orbiline"), and leaves the pointer where it is; sets window (its id).
find_window() {
  # By its class, then its title as desktops read it (_NET_WM_NAME): in a
  # UTF-8 locale X's older WM_NAME holds the title in a form xdotool's name
  # search does not read.
  local pattern=${1:-^Orbiline\$}
  window=""
  wait_until 10 "no window named like '$pattern' appeared" window_named "$pattern"
}

# Whether a window of the program's class has a title matching $1; sets
# window to it.
window_named() {
  local candidate
  for candidate in $(xdotool search --onlyvisible --class '^orbiline$' 2>/dev/null); do
    if [[ $(title_of "$candidate") =~ $1 ]]; then
      window=$candidate
      return 0
    fi
  done
  return 1
}

# A window's title as desktops show it.
title_of() {
  local name
  name=$(xprop -id "$1" -notype _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p')
  if [ -n "$name" ]; then
    printf '%s\n' "$name"
  else
    xdotool getwindowname "$1" 2>/dev/null
  fi
}

# The same, then moves the pointer into the window, for the keyboard.
wait_for_window() {
  find_window "$@"
  # The program reads the clock's seconds once, before its window opens.
  if [ -n "${started_at:-}" ]; then
    candidate_seconds=$($tool seconds "$started_at" "$(date +%s.%N)")
  fi
  # Without a window manager the keyboard follows the pointer.
  xdotool mousemove --window "$window" 20 20
}

program_gone() { ! kill -0 "$program_pid" 2>/dev/null; }

# Waits at most $1 seconds for the program to end; sets exit_status.
# shellcheck disable=SC2034  # exit_status is read by the tests
wait_for_exit() {
  wait_until "${1:-5}" "the program is still running" program_gone
  exit_status=0
  wait "$program_pid" || exit_status=$?
  program_pid=""
}

# The replay tool's picture for a key script, as $work/NAME.ppm.
replay_picture() {
  local name=$1 keys=$2
  "$replay" --second 0 --keys "$keys" --png "$work/$name.png" >/dev/null ||
    fail "orbiline-replay failed for keys '$keys'"
  convert "$work/$name.png" -depth 8 "$work/$name.ppm"
}

# Waits until the window shows the picture $work/NAME.ppm, at most $2 seconds;
# shot_at is the wall time of the screenshot that showed it, and shot_before
# that of the last one that did not ("" if the first showed it): the picture
# came between the two.
# shellcheck disable=SC2034  # shot_at is read by the tests
expect_screen() {
  local name=$1 limit=${2:-5}
  local deadline last
  deadline=$(deadline_in "$limit")
  shot_before=""
  while :; do
    last=0
    past "$deadline" && last=1
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended before showing '$name'"
    shot_at=$(date +%s.%N)
    timeout "$(scaled 10)" import -window "$window" -depth 8 "$work/screen-$name.ppm" ||
      fail "no screenshot of the window for '$name'"
    if $tool compare "$work/screen-$name.ppm" "$work/$name.ppm" >"$work/compare-$name.txt" 2>&1; then
      return 0
    fi
    [ "$last" -eq 1 ] &&
      fail "window does not show '$name' after $(scaled "$limit") s: $(cat "$work/compare-$name.txt")"
    shot_before=$shot_at
    sleep 0.1
  done
}

# A screenshot of the window as $1; shot_at is its wall time.
# shellcheck disable=SC2034  # shot_at is read by the tests
screenshot() {
  shot_at=$(date +%s.%N)
  timeout "$(scaled 10)" import -window "$window" -depth 8 "$1" || fail "no screenshot of the window"
}

# A screenshot of the whole screen as $1.
screenshot_root() {
  timeout "$(scaled 10)" import -window root -depth 8 "$1" || fail "no screenshot of the screen"
}

# The replay tool's picture for a key script at each second the program may
# have started in ($second once it is known), as $work/NAME-SECOND.ppm.
replay_seconds() {
  local name=$1 keys=$2 s
  for s in ${second:-$candidate_seconds}; do
    "$replay" --second "$s" --keys "$keys" --png "$work/$name-$s.png" >/dev/null ||
      fail "orbiline-replay failed for keys '$keys'"
    convert "$work/$name-$s.png" -depth 8 "$work/$name-$s.ppm"
  done
}

# Like replay_seconds, but every different picture among the last $3 frames
# the replay shows, as $work/NAME-SECOND.N.ppm: a blinking screen is right in
# either phase.  A run cut short by --limit ends on the frame at that time, so
# each frame costs one short run rather than writing every frame of one.
replay_last_frames() {
  local name=$1 keys=$2 count=$3 s end j n sum sums
  for s in ${second:-$candidate_seconds}; do
    # Made already for this second and these keys by an earlier run.
    [ -e "$work/$name-$s.keys" ] && [ "$(cat "$work/$name-$s.keys")" = "$keys" ] && continue
    rm -f "$work/$name-$s".*.ppm
    "$replay" --second "$s" --keys "$keys" --state "$work/last.json" >/dev/null ||
      fail "orbiline-replay failed for keys '$keys'"
    end=$(sed -nE 's/^ *"virtualSeconds": *([0-9.e+-]+),?$/\1/p' "$work/last.json")
    n=0
    sums=" "
    for ((j = 1; j <= count; j++)); do
      "$replay" --second "$s" --keys "$keys" --limit "$(awk "BEGIN { printf \"%.9f\", $end - $j / 60 }")" \
        --png "$work/last.png" >/dev/null || fail "orbiline-replay failed for keys '$keys'"
      sum=$(md5sum <"$work/last.png" | cut -c1-32)
      [[ $sums == *" $sum "* ]] && continue
      sums+="$sum "
      n=$((n + 1))
      convert "$work/last.png" -depth 8 "$work/$name-$s.$n.ppm"
    done
    echo "$keys" >"$work/$name-$s.keys"
  done
  rm -f "$work/last.json" "$work/last.png"
}

# Waits at most $2 seconds until the window shows one of the pictures
# $work/NAME-SECOND*.ppm; each second's pictures must differ from every other
# second's, so exactly one second matches.  Sets second to it.
expect_second() {
  local name=$1 limit=${2:-5}
  local deadline last files=() s f seconds_matched
  deadline=$(deadline_in "$limit")
  for s in ${second:-$candidate_seconds}; do
    for f in "$work/$name-$s".ppm "$work/$name-$s".*.ppm; do
      [ -e "$f" ] && files+=("$f")
    done
  done
  [ ${#files[@]} -gt 0 ] || fail "no replay pictures for '$name'"
  while :; do
    last=0
    past "$deadline" && last=1
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended before showing '$name'"
    screenshot "$work/screen-$name.ppm"
    if $tool match "$work/screen-$name.ppm" "${files[@]}" >"$work/match-$name.txt" 2>&1; then
      seconds_matched=$(sed -E 's/.*-([0-9]+)(\.[0-9]+)?\.ppm$/\1/' "$work/match-$name.txt" | sort -u)
      [ "$(echo "$seconds_matched" | wc -l)" -eq 1 ] ||
        fail "'$name' matches the replay of more than one second: ${seconds_matched//$'\n'/ }"
      second=$seconds_matched
      return 0
    fi
    [ "$last" -eq 1 ] &&
      fail "window does not show '$name' after $(scaled "$limit") s for any of the seconds ${second:-$candidate_seconds}: $(cat "$work/match-$name.txt")"
    sleep 0.1
  done
}

# Waits at most $2 seconds until the window's picture, within the rectangle
# X Y W H ($3 to $6), equals that of $work/NAME.ppm.
expect_area() {
  local name=$1 limit=$2 x=$3 y=$4 w=$5 h=$6
  local deadline last
  deadline=$(deadline_in "$limit")
  while :; do
    last=0
    past "$deadline" && last=1
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended before showing '$name'"
    screenshot "$work/screen-$name.ppm"
    $tool match --area "$x" "$y" "$w" "$h" "$work/screen-$name.ppm" "$work/$name.ppm" \
      >"$work/match-$name.txt" 2>&1 && return 0
    [ "$last" -eq 1 ] &&
      fail "window does not show '$name' after $(scaled "$limit") s: $(cat "$work/match-$name.txt")"
    sleep 0.05
  done
}

# The program's stderr must be empty; a sanitizer's report is named as such.
expect_quiet_stderr() {
  if grep -q "ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|runtime error" "$work/stderr"; then
    fail "$1: sanitizer report: $(head -c 2000 "$work/stderr")"
  fi
  [ -s "$work/stderr" ] && fail "$1: stderr has $(head -c 2000 "$work/stderr")"
  return 0
}

# Ends the program with SIGTERM, as a session or a screen saver does: it must
# be gone within $2 seconds (2 by default) with status 0 and nothing on
# stderr.  $1 names what it was doing.
end_program() {
  kill -TERM "$program_pid"
  wait_for_exit "${2:-2}"
  [ "$exit_status" -eq 0 ] || fail "$1: SIGTERM gave exit status $exit_status"
  expect_quiet_stderr "$1"
}

# Whether the window fills the screen.
screen_sized() { xdotool getwindowgeometry "$window" | grep -q "Geometry: 1280x1024"; }

# The window's title.
window_title() { title_of "$window"; }

# Waits at most $2 seconds until the window's title matches $1.
expect_title() {
  local deadline last
  deadline=$(deadline_in "${2:-5}")
  while :; do
    last=0
    past "$deadline" && last=1
    [[ $(window_title) =~ $1 ]] && return 0
    [ "$last" -eq 1 ] && fail "the title is '$(window_title)', not like '$1'"
    sleep 0.05
  done
}

# The processor time process $1 used over $2 seconds, in percent of one core.
cpu_percent() {
  local pid=$1 seconds=$2 before after t0 t1
  before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  t0=$(date +%s.%N)
  sleep "$seconds"
  after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  t1=$(date +%s.%N)
  awk -v a="$before" -v b="$after" -v t0="$t0" -v t1="$t1" -v tick="$(getconf CLK_TCK)" \
    'BEGIN { printf "%.1f\n", 100 * (b - a) / tick / (t1 - t0) }'
}

# The replay's frames of the run of the keys $1 up to $2 virtual seconds, as
# an index of their hashes, $work/NAME.txt for NAME $3, for the lookup of
# pictures the window showed.
replay_frame_index() {
  local keys=$1 limit=$2 name=$3
  rm -rf "$work/$name-frames"
  "$replay" --second "${second:?}" --keys "$keys" --idle "$limit" --limit "$limit" \
    --frames "$work/$name-frames" \
    >/dev/null || fail "orbiline-replay failed for keys '$keys'"
  convert "$work/$name-frames"/*.png -depth 8 rgb:- >"$work/$name.rgb"
  $tool index "$work/$name.rgb" >"$work/$name.txt"
  rm -rf "$work/$name-frames" "$work/$name.rgb"
}

# The virtual time at which a replay of the keys $1 ends, when it stops at the
# first look at an empty keyboard after the last key.
replay_time() {
  "$replay" --second "${second:?}" --keys "$1" --idle 0 --state "$work/time.json" >/dev/null ||
    fail "orbiline-replay failed for keys '$1'"
  sed -nE 's/^ *"virtualSeconds": *([0-9.e+-]+),?$/\1/p' "$work/time.json"
}
