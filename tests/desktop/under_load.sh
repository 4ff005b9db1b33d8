#!/usr/bin/env bash
# The desktop tests on a machine whose every processor is busy: stress-ng
# keeps one worker per processor spinning while ctest runs the desktop suite,
# RUNS times in a row (three by default); the first failing run stops it.
# Not a ctest of its own, and CI does not run it: it takes several minutes a
# run.
#   tests/desktop/under_load.sh [BUILD [RUNS]]     BUILD defaults to build/test
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=../../scripts/deps.sh
. scripts/deps.sh
orbiline_need stress-ng
build=${1:-build/test}
runs=${2:-3}
[ -d "$build" ] || { echo "no build in $build: run scripts/test first" >&2; exit 2; }

stress-ng --cpu "$(nproc)" --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null; wait "$stress" 2>/dev/null' EXIT
sleep 5  # the load average catches up
for ((run = 1; run <= runs; run++)); do
  echo "== run $run of $runs, load $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
  start=$SECONDS
  if ! ctest --test-dir "$build" -R '^desktop\.' --output-on-failure; then
    echo "run $run failed under load" >&2
    exit 1
  fi
  # The two figures end with no newline, which read reports as the end.
  read -r low high < <(sed -n 's/^slowness of the machine: //p' \
    "$build/Testing/Temporary/LastTest.log" | sort -n | sed -n '1p;$p' | tr '\n' ' ') || true
  echo "== run $run passed in $((SECONDS - start)) s; the tests measured a slowness of" \
    "${low:-?} to ${high:-?}"
done
echo "all $runs runs passed under load"
