# shellcheck shell=bash
# Sourced by tests/web/run.sh and bench/web_cpu.sh: serves a folder on
# 127.0.0.1 with Python's http.server, as many static hosts serve files (a
# Last-Modified date, no Cache-Control), on a port the system picks.
#   orbiline_serve DIR   sets orbiline_server (its pid) and orbiline_port
orbiline_serve() {
  local log
  log=$(mktemp)
  # Port 0: the system picks a free one, and the server says which.
  python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$1" >"$log" 2>&1 &
  orbiline_server=$!
  orbiline_port=
  for _ in $(seq 100); do
    orbiline_port=$(sed -n 's/^Serving HTTP on [0-9.]* port \([0-9]*\).*/\1/p' "$log")
    [ -n "$orbiline_port" ] && break
    kill -0 "$orbiline_server" 2>/dev/null || { cat "$log" >&2; rm -f "$log"; return 1; }
    sleep 0.1
  done
  [ -n "$orbiline_port" ] || { echo "the web server did not start" >&2; cat "$log" >&2; rm -f "$log"; return 1; }
  rm -f "$log"
}

# Stops the server orbiline_serve started, if any.
orbiline_stop_serving() {
  if [ -n "${orbiline_server:-}" ]; then
    kill "$orbiline_server" 2>/dev/null || true
    wait "$orbiline_server" 2>/dev/null || true
    orbiline_server=
  fi
}
