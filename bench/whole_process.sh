#!/usr/bin/env bash
# The whole replay process against a trivial C++ process started the same
# way: the computer solving the largest maze (choice 2, 61 x 18) through its
# route, ending at once (--idle 0), with no output asked for.  The two are run
# interleaved, so both see the same load, and the ratio of their medians is
# printed with the target.  Beside them, the replay quitting at the menu at
# once: what starting the tool and its libraries costs before any maze.
#
#   bench/whole_process.sh [BUILD [RUNS]]     BUILD defaults to build/bench
set -euo pipefail
build=${1:-build/bench}
runs=${2:-41}
replay=$build/tools/orbiline-replay
trivial=$build/bench/orbiline-trivial
for p in "$replay" "$trivial"; do
  [ -x "$p" ] || { echo "no $p: build the targets orbiline-replay and orbiline-trivial" >&2; exit 2; }
done
args=(--keys "2{Enter}61{Enter}18{Enter}" --idle 0)
target=1.5

# Microseconds one start of the command takes, measured by the shell's own
# clock (no process of its own, so nothing else is counted).
micros() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  local end=$EPOCHREALTIME
  echo $((10#${end/./} - 10#${start/./}))
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

"$replay" "${args[@]}" >/dev/null  # warm the page cache for both
"$trivial"
replay_times=()
trivial_times=()
quit_times=()
for ((i = 0; i < runs; i++)); do
  # Alternate which goes first, so neither always follows the other.
  if ((i % 2)); then
    replay_times+=("$(micros "$replay" "${args[@]}")")
    trivial_times+=("$(micros "$trivial")")
    quit_times+=("$(micros "$replay" --keys "0{Enter}")")
  else
    quit_times+=("$(micros "$replay" --keys "0{Enter}")")
    trivial_times+=("$(micros "$trivial")")
    replay_times+=("$(micros "$replay" "${args[@]}")")
  fi
done
r=$(printf '%s\n' "${replay_times[@]}" | median)
t=$(printf '%s\n' "${trivial_times[@]}" | median)
q=$(printf '%s\n' "${quit_times[@]}" | median)
read -r load _ </proc/loadavg
awk -v r="$r" -v t="$t" -v q="$q" -v n="$runs" -v load="$load" -v target="$target" 'BEGIN {
  ratio = r / t
  printf "| process | median of %d runs |\n|---|---|\n", n
  printf "| orbiline-replay, choice 2 on 61 x 18, --idle 0 | %.2f ms |\n", r / 1000
  printf "| orbiline-replay quitting at the menu (0, Enter) | %.2f ms |\n", q / 1000
  printf "| trivial C++ process | %.2f ms |\n", t / 1000
  printf "ratio %.2f (target <= %.1f); quitting at the menu %.2f; load average %s\n", ratio, target, q / t, load
}'
