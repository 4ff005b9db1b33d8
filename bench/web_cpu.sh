#!/usr/bin/env bash
# What the web page costs the machine, run as a user runs it: the processor
# time of headless Chromium's renderer (the page, its script and the
# WebAssembly) and of its GPU process (compositing in software, as on a
# machine without a graphics card) in the random show at 1920 x 1080 and on
# a phone's screen, and waiting at the menu; the median of RUNS runs of
# RUN_SECONDS each.  Builds the page first (scripts/web build).
#   bench/web_cpu.sh [RUNS [RUN_SECONDS [STATES]]]
#     STATES, a pattern, picks the states to measure by name
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=../scripts/deps.sh
. scripts/deps.sh
orbiline_need chromium nodejs python3
orbiline_npm_packages
scripts/web build >/dev/null
# shellcheck source=../tests/web/serve.sh
. tests/web/serve.sh
trap orbiline_stop_serving EXIT
orbiline_serve build/web/web
export ORBILINE_WEB_URL="http://127.0.0.1:$orbiline_port/"
node tests/web/cpu.bench.mjs "${1:-3}" "${2:-10}" "${3:-.}"
