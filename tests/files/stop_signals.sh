#!/usr/bin/env bash
# orbiline-replay and orbiline-print told to stop: SIGINT, SIGTERM and SIGHUP
# end a run as a failure with one line naming the signal and the status
# 128 + N, and what the run made is gone (frames, pictures, temporary files)
# while what was there stays; so does a run that waits to write to a pipe
# that nobody reads.  A run that waits for its key script on a pipe that
# nobody writes says so after a second; a signal ends that wait too, and a
# writer that comes lets the run go on.
#   stop_signals.sh REPLAY [plain|sanitized]      (orbiline-print beside it)
# Every wait here is for something to happen, with a deadline far beyond what
# a busy machine needs, so no check races the clock.
set -uo pipefail
replay=$1
print=$(dirname "$replay")/orbiline-print

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# until_true WHAT COMMAND...: waits for the command to succeed; false, with a
# failure naming WHAT, after two minutes.
until_true() {
  local what=$1
  shift
  local tries
  for ((tries = 0; tries < 2400; tries++)); do
    "$@" && return 0
    sleep 0.05
  done
  fail "never happened: $what"
  return 1
}

# Whether a file name matching the pattern exists.
any() { compgen -G "$1" >/dev/null; }

# Background jobs of a script start with SIGINT ignored, and an ignored
# signal the tools leave ignored; these start with every stop signal's usual
# effect, as a command typed at a terminal does.
start() { env --default-signal=INT,TERM,HUP "$@" & }

# stopped PID SIGNAL ERR: the process ended with 128 + the signal's number
# and said so in one line.
stopped() {
  local pid=$1 signal=$2 err=$3 tool=$4 status
  wait "$pid"
  status=$?
  local want=$((128 + $(kill -l "$signal")))
  [ "$status" -eq "$want" ] || fail "$tool stopped by SIG$signal: status $status, not $want"
  [ "$(tail -n 1 "$err")" = "$tool: stopped by SIG$signal" ] ||
    fail "$tool stopped by SIG$signal said: $(cat "$err")"
}

# holds FOLDER NAMES...: the folder holds exactly these names, hidden ones too.
holds() {
  local folder=$1
  shift
  local have want
  have=$(find "$folder" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort | tr '\n' ' ')
  want=$(printf '%s\n' "$@" | sed '/^$/d' | sort | tr '\n' ' ')
  [ "$have" = "$want" ] || fail "$folder holds '$have', not '$want'"
}

echo "== a replay writing frames, stopped"
for signal in INT TERM HUP; do
  dir=$work/replay-$signal
  mkdir -p "$dir/frames"
  echo old >"$dir/frames/frame-000001.png"
  # The show for as long as it takes: only the signal ends it.
  start "$replay" --keys "3{Enter}" --idle 100000 --limit 100000 --frames "$dir/frames" \
    --png "$dir/last.png" --state "$dir/state.json" 2>"$dir/err"
  pid=$!
  pids+=("$pid")
  until_true "frames from the run stopped by SIG$signal" any "$dir/.frames.*/frame-*.png"
  kill -"$signal" "$pid"
  stopped "$pid" "$signal" "$dir/err" orbiline-replay
  holds "$dir" err frames
  holds "$dir/frames" frame-000001.png
  [ "$(cat "$dir/frames/frame-000001.png")" = old ] || fail "an old frame was overwritten"
done

echo "== a replay whose picture goes to a pipe nobody reads"
dir=$work/replay-pipe
mkdir -p "$dir"
mkfifo "$dir/last.png"
start "$replay" --keys "0{Enter}" --frames "$dir/frames" --png "$dir/last.png" 2>"$dir/err"
pid=$!
pids+=("$pid")
until_true "the replay's frames, before its picture" any "$dir/.frames.*/frame-*.png"
sleep 0.5
kill -INT "$pid"
stopped "$pid" INT "$dir/err" orbiline-replay
holds "$dir" err last.png

echo "== a replay waiting for a pipe"
mkfifo "$work/keys"
mkdir "$work/pipe"
start "$replay" --keys-file "$work/keys" --png "$work/pipe/x.png" 2>"$work/pipe.err"
pid=$!
pids+=("$pid")
waiting="orbiline-replay: waiting for keys from the pipe '$work/keys'"
until_true "the wait for the pipe told" grep -qxF "$waiting" "$work/pipe.err"
kill -TERM "$pid"
stopped "$pid" TERM "$work/pipe.err" orbiline-replay
[ "$(wc -l <"$work/pipe.err")" -eq 2 ] || fail "more than the wait and the stop: $(cat "$work/pipe.err")"
holds "$work/pipe"
# Once a writer comes, the run goes on.
start "$replay" --keys-file "$work/keys" --png "$work/pipe/x.png" 2>"$work/pipe.err"
pid=$!
until_true "the second wait for the pipe told" grep -qxF "$waiting" "$work/pipe.err"
printf '0{Enter}' >"$work/keys"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "a replay whose pipe was written at last: status $status"
[ -s "$work/pipe/x.png" ] || fail "a replay whose pipe was written at last wrote no picture"
[ "$(cat "$work/pipe.err")" = "$waiting" ] || fail "after the wait: $(cat "$work/pipe.err")"

echo "== a print stopped"
for signal in INT TERM HUP; do
  dir=$work/print-$signal
  mkdir -p "$dir"
  # A pipe that nobody reads: the print waits for a reader until the signal.
  mkfifo "$dir/page.pdf"
  start "$print" --vertices 12 --levels 5 --second 3 -o "$dir/page.pdf" 2>"$dir/err"
  pid=$!
  pids+=("$pid")
  sleep 0.5
  kill -"$signal" "$pid"
  stopped "$pid" "$signal" "$dir/err" orbiline-print
  holds "$dir" err page.pdf
done
# Stopped while it draws a large page: its temporary file goes too.  The
# print is held still from when the file appears until the signal is sent.
dir=$work/print-drawing
mkdir -p "$dir"
start "$print" --vertices 61 --levels 18 --second 3 --dpi 600 -o "$dir/big.png" 2>"$dir/err"
pid=$!
pids+=("$pid")
until_true "the print's temporary file" any "$dir/.big.png.*.tmp"
kill -STOP "$pid"
kill -TERM "$pid"
kill -CONT "$pid"
stopped "$pid" TERM "$dir/err" orbiline-print
holds "$dir" err

if [ "$failures" -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "all passed"
