#!/usr/bin/env bash
# The whole-program fuzz target's rate per worker on a fixed set of inputs,
# its seed corpus (each input run once per round), against the same corpus
# run by the same target built without sanitizer and without coverage, the
# bound of any fuzzing of it; rounds of the two are taken in turn, and the
# medians and their ratio printed with the target.  Beside them, the
# coverage of the corpus in the fuzz build (scripts/fuzz build: the pixel,
# poll and clock files without comparison tracing) against the same build
# with every file traced: it must be the same, or the untraced files cost
# the fuzzer edges.  Builds the bound and the traced build itself.
#
#   bench/fuzz_rate.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-7}
target=build/fuzz/fuzz/program_fuzz
seeds=fuzz/corpus/program
ratio_target=0.14
[ -x "$target" ] || { echo "no $target: run scripts/fuzz build" >&2; exit 2; }

# build_variant DIR OPTION...: program_fuzz alone, as scripts/fuzz builds it.
build_variant() {
  local build=$1; shift
  cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORBILINE_FUZZ=ON -DORBILINE_TESTS=OFF -DORBILINE_BENCH=OFF -DORBILINE_DESKTOP=OFF "$@" >/dev/null
  cmake --build "$build" --target program_fuzz >/dev/null
}
build_variant build/fuzz-plain -DORBILINE_FUZZ_SANITIZER=none
build_variant build/fuzz-traced -DORBILINE_FUZZ_SANITIZER=address -DORBILINE_FUZZ_TRACE_ALL=ON
plain=build/fuzz-plain/fuzz/program_fuzz
traced=build/fuzz-traced/fuzz/program_fuzz

inputs=$(find "$seeds" -type f | wc -l)
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1

# rate BINARY: runs a second of one pass over the corpus (-runs=0: every
# input once, then stop; one process is one worker).
rate() {
  local start=$EPOCHREALTIME
  "$1" -runs=0 "$seeds" >/dev/null 2>&1
  local end=$EPOCHREALTIME
  awk -v n="$inputs" -v us=$((10#${end/./} - 10#${start/./})) 'BEGIN {print n * 1e6 / us}'
}
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# coverage BINARY: the edges and features the corpus reaches.
coverage() {
  "$1" -runs=0 "$seeds" 2>&1 | awk '/INITED/ {for (i = 1; i < NF; i++) {if ($i == "cov:") c = $(i + 1); if ($i == "ft:") f = $(i + 1)}} END {print c " edges, " f " features"}'
}

fuzz_rates=()
plain_rates=()
for ((i = 0; i < rounds; i++)); do
  fuzz_rates+=("$(rate "$target")")
  plain_rates+=("$(rate "$plain")")
done
f=$(printf '%s\n' "${fuzz_rates[@]}" | median)
p=$(printf '%s\n' "${plain_rates[@]}" | median)
fast_cov=$(coverage "$target")
traced_cov=$(coverage "$traced")
read -r load _ </proc/loadavg
awk -v f="$f" -v p="$p" -v n="$rounds" -v inputs="$inputs" -v load="$load" -v t="$ratio_target" 'BEGIN {
  printf "program_fuzz: %.0f runs a second per worker, the corpus uninstrumented %.0f: ratio %.3f (target >= %.2f)\n", f, p, f / p, t
  printf "(medians of %d rounds of %d inputs each, taken in turn; load average %s)\n", n, inputs, load
}'
echo "coverage of the corpus: $fast_cov; with every file traced: $traced_cov"
if [ "$fast_cov" != "$traced_cov" ]; then
  echo "the fuzz build reaches less than the traced build" >&2
  exit 1
fi
