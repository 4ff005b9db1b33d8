#!/usr/bin/env bash
# A stalled program (stopped with SIGSTOP for two seconds, then continued)
# takes up its pace where it left off instead of racing through the two
# seconds it missed.  The stall falls into the computer's search, which
# lasts a fixed number of frames that the replay of the same keys tells (from
# "solving" to "solution:" on the top row).  Paced to the wall clock, the
# search takes that long on the desktop plus the two seconds of the stall; a
# program that made up for the stall would take the stall out again.
# shellcheck source=lib.bash
. "$(dirname "$0")/lib.bash"
start_xvfb

# The top row during the search and after it, whatever the maze.
"$replay" --second 3 --keys "2{Enter}61{Enter}18{Enter}" --limit 5.5 --png "$work/solving.png" >/dev/null
"$replay" --second 3 --keys "2{Enter}61{Enter}18{Enter}" --png "$work/solution.png" >/dev/null
# A maze whose search lasts from one to nine seconds, by the second.  (Had
# the search been due to end within the stall, a program that raced would end
# it straight after the stall, still most of the stall too early.)
keys="2{Enter}40{Enter}12{Enter}"
for name in solving solution; do convert "$work/$name.png" -depth 8 "$work/$name.ppm"; done
corner=(0 0 80 8)

start_program
wait_for_window
replay_seconds route "$keys"
xdotool key --delay 30 2 Return 4 0 Return 1 2 Return
$tool watch --area "${corner[@]}" "$window" 40 "$work/watch.ppm" \
  solving="$work/solving.ppm" solution="$work/solution.ppm" >"$work/watch.txt" &
watch_pid=$!
helper_pids+=("$watch_pid")
wait_until 20 "the search does not begin (see $work/watch.txt)" grep -q ' solving$' "$work/watch.txt"
kill -STOP "$program_pid"
stopped=$(date +%s.%N)
sleep 2
kill -CONT "$program_pid"
wait_until 20 "the search does not end (see $work/watch.txt)" grep -q ' solution$' "$work/watch.txt"
kill "$watch_pid" 2>/dev/null || true
wait "$watch_pid" || true
expect_second route 10
$tool close "$window"
wait_for_exit 2
[ "$exit_status" -eq 0 ] || fail "exit status $exit_status, not 0"
expect_quiet_stderr "the stall"

# The first screenshot of each top row; each is at most one screenshot late.
read -r began ended step < <(awk '
  $2 == "solving" && !began { began = $1 }
  $2 == "solution" && !ended { ended = $1 }
  NR > 1 && $1 - last > step { step = $1 - last }
  { last = $1 }
  END { print began, ended, step }' "$work/watch.txt")

# The replay's time from which on the top row reads one of the words $1 (a
# regular expression): the earliest frame of the run cut short there, found
# by halving.
row_from() {
  local words=$1 low=0 high=30 middle
  while check "$high - $low > 0.5 / 60"; do
    middle=$(awk "BEGIN { printf \"%.9f\", ($low + $high) / 2 }")
    "$replay" --second "$second" --keys "$keys" --limit "$middle" --state "$work/cut.json" >/dev/null
    if sed -n '/"text": \[/{n;p;q}' "$work/cut.json" | grep -Eq "^ *\"($words) "; then
      high=$middle
    else
      low=$middle
    fi
  done
  echo "$high"
}
search=$(calc "$(row_from solution:) - $(row_from 'solving|solution:')")
took=$(calc "$ended - $began")
lost=$(calc "$took - $search")
# How far into the search the stall came at most, and so the most that a
# program racing to make up for it could lose: nothing if the search had
# outlasted the stall, otherwise the part of the stall after its due end.
into=$(calc "$stopped - $began + $step")
racing=$(calc "($into + 2 - $search > 0 ? $into + 2 - $search : 0) + 0.25 + $step")
paced=$(calc "2 - $step - 0.15")
echo "second $second: the search lasts $search s; on the desktop, with the stall, $took s" \
  "(screenshots at most $(calc "$step") s apart; the stall at most $into s into the search)"
check "$racing < $paced" || fail "a search of $search s cannot tell a program that races"
check "$lost > $paced && $lost < 2 + $(scaled 0.3) + $step" ||
  fail "the search took $lost s more than its own time, around a stall of 2 s"
echo "ok: after a stall the program keeps its pace instead of racing"
