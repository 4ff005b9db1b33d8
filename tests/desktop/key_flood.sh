#!/usr/bin/env bash
# A flood of arrow keys in play, as from a key held down on a fast repeat:
# the PC's type-ahead holds 15 keys and drops the rest, so once the flood
# stops the cursor makes at most 15 more moves and comes to rest, where a
# replay of 14 or 15 of those keys leaves it.  A host that queued every key
# would keep the cursor running for the whole flood's worth of moves.
# shellcheck source=lib.bash
. "$(dirname "$0")/lib.bash"
start_xvfb

# The pause lets the replay run on into play before it types the next key.
script="01{Enter}30{Enter}8{Enter}{pause:3}"
start_program
wait_for_window
replay_last_frames start "$script" 10
xdotool key --delay 30 0 1 Return 3 0 Return 8 Return
expect_second start 20

# Two cells the cursor can only go back and forth between with the flood's
# two keys, however many of them are dropped: every key that is not dropped
# either moves the cursor or hits a wall.  The cursor walks there first.
"$replay" --second "$second" --keys "$script" --state "$work/play.json" >/dev/null
{ read -r walk; read -r there back; } < <($tool pen "$work/play.json")
for key in $walk; do script+="{$key}"; done
replay_last_frames walked "$script" 10
# shellcheck disable=SC2086  # one xdotool argument per key
[ -n "$walk" ] && xdotool key --delay 150 $walk
expect_second walked 10

flood=()
for ((i = 0; i < 150; i++)); do flood+=("$there" "$back"); done
# The first $1 keys of the flood as a key script.
moves() {
  local i
  for ((i = 0; i < $1; i++)); do printf '{%s}' "${flood[i]}"; done
}
replay_last_frames even "$script$(moves 14)" 10
replay_last_frames odd "$script$(moves 15)" 10
# What one move costs, and so how long 15 take.
move=$(calc "($(replay_time "$script$(moves 15)") - $(replay_time "$script")) / 15")
settle=$(calc "15 * $move + $(scaled 0.6)")

began=$(date +%s.%N)
xdotool key --delay 0 "${flood[@]}"
stopped=$(date +%s.%N)

# Screenshots for a while: the cursor in the first cell after an even number
# of moves, in the second after an odd one, or on its way.  It is at rest
# from the first screenshot after which every one shows it in the same cell.
join() { local IFS=,; echo "$*"; }
$tool watch "$window" "$(calc "$settle + $(scaled 2)")" "$work/screen.ppm" \
  first="$(join "$work"/even-"$second".*.ppm)" second="$(join "$work"/odd-"$second".*.ppm)" \
  >"$work/watch.txt"
read -r place rested < <(awk -v stopped="$stopped" '
  { if ($2 != last) { last = $2; since = $1 } }
  END { printf "%s %.3f\n", last, since - stopped }' "$work/watch.txt")
[ "$place" = none ] && fail "the cursor is still moving, or in neither cell, after the flood: $(tail -3 "$work/watch.txt")"
awk -v stopped="$stopped" -v after="$(calc "$settle + $(scaled 1)")" \
  '$1 - stopped > after { n++ } END { exit n < 3 }' \
  "$work/watch.txt" || fail "too few screenshots after the cursor should have come to rest"
echo "flood of ${#flood[@]} keys in $(calc "$stopped - $began") s; one move takes $move s;" \
  "the cursor rests in the $place cell $rested s after the flood" \
  "($(wc -l <"$work/watch.txt") screenshots)"
check "$rested <= $settle" || fail "the cursor ran on for $rested s, more than 15 moves ($settle s)"

$tool close "$window"
wait_for_exit 2
[ "$exit_status" -eq 0 ] || fail "exit status $exit_status, not 0"
expect_quiet_stderr "the flood"
echo "ok: a flood of keys moves the cursor at most 15 times after it stops"
