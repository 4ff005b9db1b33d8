#!/usr/bin/env bash
# The replay tool's outputs and the pace figures, byte for byte as recorded:
# a set of runs covering every menu choice, several shapes and seconds, every
# kind of output (--png, --state, --frames), --idle and --limit, and every way
# a run ends.  Any change to what the program draws, when it shows a frame or
# what the state reads fails here, naming the run and the output.
#
#   check.sh REPLAY [PACE]            compare with the recorded hashes
#   check.sh --record REPLAY [PACE]   record them anew (after a wanted change)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
record=0
if [ "${1:-}" = --record ]; then record=1; shift; fi
replay=$1
pace=${2:-}

# name | arguments (outputs are added by the outputs column)
runs=(
  "quit|--keys 0{Enter}"
  "menu-idle|--idle 0.5"
  "refused-choice|--second 3 --keys 4{Enter}{pause:1}0{Enter}"
  "no-screen|--no-screen --keys 1{Enter}"
  "play-esc|--second 7 --keys 1{Enter}5{Enter}3{Enter}{pause:0.4}{Right}{Down}S{Left}{Up}R{Right}{Esc}"
  "play-largest|--second 41 --keys 01{Enter}61{Enter}18{Enter}{Down}{Down}{Right}S{Right}{Up}R{pause:0.3}{Esc}0{Enter}"
  "play-centre|--second 7 --keys 01{Enter}3{Enter}2{Enter}{Down}{Left}{Up}{Left}{Down}{Down}{pause:0.1}x --idle 0.3"
  "solve-small|--second 33 --keys 2{Enter}6{Enter}4{Enter}{pause:0.5}{Enter}"
  "solve-largest|--keys 2{Enter}61{Enter}18{Enter} --idle 0"
  "solve-odd|--second 59 --keys 2{Enter}3{Enter}18{Enter}{pause:1}x0{Enter}"
  "solve-wide|--second 12 --keys 2{Enter}61{Enter}2{Enter} --idle 2"
  "redo-overflow|--second 5 --keys 2{Enter}99999{Enter}7,x{Enter}2.5{Enter}70{Enter}9{Enter}{Esc}"
  "show-limit|--second 17 --keys 3{Enter} --idle 100 --limit 40"
  "show-key|--second 29 --keys 3{Enter}{pause:9}q{pause:3}0{Enter}"
  "close|--second 50 --keys 2{Enter}20{Enter}9{Enter}{pause:2}{close}"
  "ctrl-c|--second 8 --keys 1{Enter}12{Ctrl-C}"
  "ctrl-break|--second 9 --keys 2{Enter}{Ctrl-Break}"
)
# Which runs write which outputs: every run writes its state and its final
# picture; these also write every frame.
with_frames=" menu-idle play-esc play-centre solve-small solve-odd solve-wide ctrl-c "

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
actual=$work/actual.sha256

for entry in "${runs[@]}"; do
  name=${entry%%|*}
  read -r -a args <<<"${entry#*|}"
  dir=$work/$name
  mkdir -p "$dir"
  outputs=(--state "$dir/state.json" --png "$dir/final.png")
  case "$with_frames" in *" $name "*) outputs+=(--frames "$dir/frames") ;; esac
  set +e
  "$replay" "${args[@]}" "${outputs[@]}" >"$dir/stdout" 2>"$dir/stderr"
  status=$?
  set -e
  echo "$status" >"$dir/status"
  (
    cd "$dir"
    sha256sum status stdout stderr state.json final.png | sed "s|  |  $name/|"
    # The frames as one stream in order, so a missing, extra or changed
    # frame all show as one changed line.
    if [ -d frames ]; then
      frames=(frames/*)
      echo "${#frames[@]} $(cat -- "${frames[@]}" | sha256sum | cut -d' ' -f1)" |
        sed "s|^|$name/frames: |"
    fi
  ) >>"$actual"
done

if [ -n "$pace" ]; then "$pace" >"$work/pace.txt"; fi

if [ "$record" = 1 ]; then
  cp "$actual" "$here/replay.sha256"
  if [ -n "$pace" ]; then cp "$work/pace.txt" "$here/pace.txt"; fi
  echo "recorded $(wc -l <"$actual") outputs in $here"
  exit 0
fi

fail=0
if ! diff -u "$here/replay.sha256" "$actual"; then
  echo "the replay's outputs differ from the recorded ones (lines above)" >&2
  fail=1
fi
if [ -n "$pace" ] && ! diff -u "$here/pace.txt" "$work/pace.txt"; then
  echo "the pace figures differ from the recorded ones" >&2
  fail=1
fi
[ "$fail" = 0 ] && echo "same bytes: $(wc -l <"$actual") outputs and the pace figures"
exit $fail
