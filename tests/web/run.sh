#!/usr/bin/env bash
# The web page's end-to-end tests: builds the page and orbiline-replay, serves
# the page on 127.0.0.1 and drives it in headless Chromium, and the tests
# that matter most in Firefox ESR and WebKit too (node --test).
# Kept apart from the normal build and tests, which it does not slow down.
# As root it installs what is missing (Debian packages, npm ci).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cd "$root"
# shellcheck source=../../scripts/deps.sh
. scripts/deps.sh
# The page, the replay tool that says what it must show, the browsers
# (Chromium; Firefox ESR; WebKitGTK's driver and browser, on a virtual X
# server), and a web server.
orbiline_need emscripten "$orbiline_tool_packages" chromium firefox-esr webkit2gtk-driver xvfb \
  nodejs python3
# playwright-core drives the system's Chromium; it wants node 20 or later.
if ! node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 20 ? 0 : 1)'; then
  echo "the web tests need node 20 or later (this is node $(node --version))" >&2
  exit 1
fi
# playwright-core drives Chromium, puppeteer-core Firefox, selenium-webdriver
# WebKit; lighthouse audits the page.
orbiline_npm_packages

echo "== web page"
scripts/web build

# The replay tool of a build at hand (ORBILINE_REPLAY, as CI passes the one
# its tests built), else one built here.
if [ -z "${ORBILINE_REPLAY:-}" ]; then
  echo "== orbiline-replay"
  replay_dir=build/web-replay
  cmake -S . -B "$replay_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBILINE_TESTS=OFF \
    -DORBILINE_BENCH=OFF -DORBILINE_DESKTOP=OFF >/dev/null
  cmake --build "$replay_dir" --target orbiline-replay
  ORBILINE_REPLAY="$root/$replay_dir/tools/orbiline-replay"
fi
[ -x "$ORBILINE_REPLAY" ] || { echo "no orbiline-replay at $ORBILINE_REPLAY" >&2; exit 2; }

echo "== server"
# shellcheck source=serve.sh
. tests/web/serve.sh
trap orbiline_stop_serving EXIT
orbiline_serve build/web/web
port=$orbiline_port
echo "serving build/web/web on http://127.0.0.1:$port/"

echo "== browser tests"
export ORBILINE_WEB_URL="http://127.0.0.1:$port/"
export ORBILINE_WEB_DIR="$root/build/web/web"
export ORBILINE_REPLAY
export ORBILINE_WEB_OUTPUT="${ORBILINE_WEB_OUTPUT:-$root/build/web-test-output}"
cd "$here"
node --test --test-reporter=spec "$@"
