#!/usr/bin/env bash
# Play as people play: a shared maze started from the command line is the
# very maze of the replay and of the web page's link, and its share line is
# printed once it is over; a game's clock and moves in the title, a pause
# adding no seconds, the end saying it is a new best, kept in the state
# folder and listed by --bests.
# shellcheck source=lib.bash
. "$(dirname "$0")/lib.bash"
start_xvfb
export XDG_STATE_HOME="$work/state"
# A desktop's locale: UTF-8, which the title's dash and dot need.
export LC_ALL=C.UTF-8

# The computer's route through a shared maze: the replay's picture.
second=12
"$replay" --second 12 --keys "2{Enter}10{Enter}4{Enter}" --png "$work/shared.png" >/dev/null
convert "$work/shared.png" -depth 8 "$work/shared.ppm"
start_program --second 12 --choice 2 --vertices 10 --levels 4 --share-link
find_window
expect_screen shared 20
end_program "the shared maze"
grep -qx "This maze again: orbiline --second 12 --choice 2 --vertices 10 --levels 4, or on the web page: ?second=12&choice=2&vertices=10&levels=4" \
  "$work/stdout" || fail "the share line is not on stdout: $(cat "$work/stdout")"

# A game of 6 x 3 at second 7, walked to the centre with a pause on the way.
"$replay" --second 7 --keys "2{Enter}6{Enter}3{Enter}" --state "$work/maze.json" >/dev/null
read -r -a route <<<"$($tool route "$work/maze.json")"
start_program --second 7 --choice 1 --vertices 6 --levels 3 --record "$work/game.keys"
find_window
xdotool mousemove --window "$window" 20 20
# The instructions page, then the maze.
sleep 2
xdotool key space
expect_title $'^Orbiline \u2014 0:00 \u00b7 0 moves$' 10
walk_started=$(date +%s.%N)
xdotool key --delay 150 "${route[0]}"
xdotool key Pause
expect_title "paused" 2
sleep 2
xdotool key space
xdotool key --delay 150 "${route[@]:1}"
expect_title $' \u00b7 a new best$' 10
walked=$(calc "$(date +%s.%N) - $walk_started")
title=$(window_title)
echo "the title: $title, after $walked s of wall time"
[[ $title =~ ([0-9]+):([0-9]+)\ .\ ([0-9]+)\ moves ]] || fail "no figures in the title: $title"
shown=$((10#${BASH_REMATCH[1]} * 60 + 10#${BASH_REMATCH[2]}))
moves=${BASH_REMATCH[3]}
[ "$moves" -eq "${#route[@]}" ] || fail "$moves moves in the title for a walk of ${#route[@]}"
# The two seconds paused are not the player's.
check "$shown <= $walked - 1.5" || fail "the clock shows ${shown} s of a ${walked} s walk paused for 2 s"
end_program "the game"
[ -s "$XDG_STATE_HOME/orbiline/bests" ] || fail "no bests file in $XDG_STATE_HOME/orbiline"
# The recording replays to the same figures.
"$replay" --keys-file "$work/game.keys" --state "$work/game.json" >/dev/null
python3 - "$work/game.json" "$shown" "$moves" <<'PY' || fail "the replay's game is not the title's"
import json, math, sys
game = json.load(open(sys.argv[1]))["game"]
sys.exit(0 if game["centreReached"] and math.floor(game["seconds"]) == int(sys.argv[2])
         and game["moves"] == int(sys.argv[3]) else 1)
PY

# Today's maze on a given day, in UTC: on 2026-12-20 the maze of second 1,
# 12 x 5, as the web page finds for that day too (tests/web/game.test.mjs).
"$replay" --second 1 --keys "1{Enter}12{Enter}5{Enter}" --png "$work/daily.png" >/dev/null
convert "$work/daily.png" -depth 8 "$work/daily.ppm"
"$replay" --second 1 --keys "1{Enter}12{Enter}5{Enter} " --png "$work/daily-maze.png" >/dev/null
convert "$work/daily-maze.png" -depth 8 "$work/daily-maze.ppm"
# The date is libfaketime's, preloaded into the program itself (the faketime
# command would stand between it and its signals); the clock the pace runs
# on stays the machine's, and a sanitized build lets the library come first.
faketime_lib=$(dpkg -L libfaketime | grep '/libfaketime\.so\.1$')
launcher=(env LD_PRELOAD="$faketime_lib" FAKETIME="@2026-12-20 23:58:30" FAKETIME_DONT_FAKE_MONOTONIC=1
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
start_program --daily
launcher=()
find_window
expect_screen daily 20
xdotool mousemove --window "$window" 20 20
xdotool key space
expect_screen daily-maze 20
end_program "today's maze"

"$orbiline" --bests >"$work/bests.txt" || fail "--bests failed"
# In a locale without UTF-8, the same in ASCII.
LC_ALL=C "$orbiline" --bests >"$work/bests-c.txt" || fail "--bests failed in the C locale"
grep -q "^ 6 x 3 " "$work/bests-c.txt" || fail "--bests in the C locale lists $(cat "$work/bests-c.txt")"
grep -q $'^ 6 \u00d7 3 '".* $moves moves " "$work/bests.txt" || fail "--bests lists $(cat "$work/bests.txt")"
echo "ok: the shared maze, its share line, the game's figures, the pause left out, the best kept"
