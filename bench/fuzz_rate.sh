#!/usr/bin/env bash
# Runs a second of the whole-program fuzz target per worker, on a fixed set
# of inputs: its seed corpus, each input run once per round, several rounds,
# the median printed with the target.  The fuzz build is scripts/fuzz build.
#
#   bench/fuzz_rate.sh [TARGET-BINARY [ROUNDS]]
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-build/fuzz/fuzz/program_fuzz}
rounds=${2:-7}
seeds=fuzz/corpus/program
[ -x "$target" ] || { echo "no $target: run scripts/fuzz build" >&2; exit 2; }
inputs=$(find "$seeds" -type f | wc -l)
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

rates=()
for ((i = 0; i < rounds; i++)); do
  start=$EPOCHREALTIME
  # -runs=0: every input of the corpus once, then stop; one process is one
  # worker.
  "$target" -runs=0 "$seeds" >/dev/null 2>&1
  end=$EPOCHREALTIME
  rates+=("$(awk -v n="$inputs" -v us=$((10#${end/./} - 10#${start/./})) 'BEGIN {print n * 1e6 / us}')")
done
read -r load _ </proc/loadavg
printf '%s\n' "${rates[@]}" | sort -n | awk -v n="$rounds" -v inputs="$inputs" -v load="$load" '
  {v[NR] = $1}
  END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "program_fuzz: %.0f runs a second per worker (median of %d rounds of %d inputs; target >= 300), load average %s\n", m, n, inputs, load
  }'
