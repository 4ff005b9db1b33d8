#!/usr/bin/env bash
# orbiline-replay against real limits: a full device, a file size limit, a
# folder it may not write in, an address space limit, scripts that are not
# files or never end.  Every failure must be one line on stderr with exit
# status 2, and a failed run must leave no file behind that was not there.
#   replay_limits.sh REPLAY [plain|sanitized]
# Under the sanitizers the address space tests are skipped: the sanitizers
# reserve terabytes of it for themselves.
set -uo pipefail
replay=$1
kind=${2:-plain}

work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# expect STATUS PATTERN COMMAND...: the command exits with STATUS and its
# stderr is exactly one line matching the extended regular expression
# PATTERN (anchored at both ends).
expect() {
  local want=$1 pattern=$2
  shift 2
  local err status
  err=$("$@" 2>&1 >/dev/null)
  status=$?
  if [ "$status" -ne "$want" ]; then
    fail "status $status, not $want: $*"$'\n'"$err"
  elif [ "$(printf '%s\n' "$err" | wc -l)" -ne 1 ] || ! grep -Eqx -- "$pattern" <<<"$err"; then
    fail "stderr of $*:"$'\n'"$err"$'\n'"wanted: $pattern"
  fi
}

# Regular expression matching the text literally.
literal() { sed 's/[][\.*^$+?(){}|/]/\\&/g' <<<"$1"; }

# nothing_new FOLDER NAMES...: the folder holds exactly the names given, no
# temporary file, no output of a failed run.
nothing_new() {
  local folder=$1
  shift
  local have want
  have=$(find "$folder" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort | tr '\n' ' ')
  want=$(printf '%s\n' "$@" | sed '/^$/d' | sort | tr '\n' ' ')
  [ "$have" = "$want" ] || fail "$folder holds '$have', not '$want'"
}

maze=(--second 7 --keys "2{Enter}12{Enter}5{Enter}")

echo "== standard output, through its link"
[ "$("$replay" --keys "0{Enter}" --png /dev/stdout | head -c 4 | tail -c 3)" = PNG ] ||
  fail "--png /dev/stdout wrote no picture"
"$replay" --keys "0{Enter}" --state /dev/stdout | grep -q '"end": "quit"' ||
  fail "--state /dev/stdout wrote no state"

echo "== a full device"
for option in --png --state; do
  expect 2 "$(literal "orbiline-replay: cannot write '/dev/full': No space left on device")" \
    "$replay" --keys "0{Enter}" "$option" /dev/full
done

echo "== a file size limit"
# The first frames fit in 2000 bytes, the maze's do not; the JSON does not.
mkdir "$work/limit"
printf old >"$work/limit/kept.png"
expect 2 "$(literal "orbiline-replay: cannot write '$work/limit/frames/frame-")[0-9]{6}\.png': File too large" \
  prlimit --fsize=2000 -- "$replay" "${maze[@]}" --frames "$work/limit/frames"
expect 2 "$(literal "orbiline-replay: cannot write '$work/limit/s.json': File too large")" \
  prlimit --fsize=2000 -- "$replay" "${maze[@]}" --state "$work/limit/s.json"
expect 2 "$(literal "orbiline-replay: cannot write '$work/limit/kept.png': File too large")" \
  prlimit --fsize=2000 -- "$replay" "${maze[@]}" --png "$work/limit/kept.png"
nothing_new "$work/limit" kept.png
[ "$(cat "$work/limit/kept.png")" = old ] || fail "a failed write changed kept.png"

echo "== outputs checked before the run"
# A show of two virtual minutes would write thousands of frames first.
expect 2 "$(literal "orbiline-replay: cannot write '/nonexistent/x.png': No such file or directory")" \
  "$replay" --keys "3{Enter}" --idle 200 --limit 120 --frames "$work/early" --png /nonexistent/x.png
[ -e "$work/early" ] && fail "frames were written before the bad output was refused"

echo "== a folder it may not write in"
# Root may write in any folder whatever its mode, so as root the tool runs as
# nobody, from a copy that nobody may run.
mkdir -p "$work/ro" "$work/bin"
cp "$replay" "$work/bin/orbiline-replay"
chmod 755 "$work/bin" "$work/bin/orbiline-replay"
chmod 555 "$work/ro"
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(runuser -u nobody --)
for output in "--png $work/ro/x.png" "--state $work/ro/s.json" "--frames $work/ro/frames"; do
  read -r option target <<<"$output"
  expect 2 "$(literal "orbiline-replay: cannot write '$target': Permission denied")" \
    "${as_user[@]}" "$work/bin/orbiline-replay" --keys "0{Enter}" "$option" "$target"
done
nothing_new "$work/ro"

echo "== scripts that are not text that ends"
expect 2 "$(literal "orbiline-replay: cannot read key script '$work': Is a directory")" \
  "$replay" --keys-file "$work"
expect 2 "$(literal "orbiline-replay: cannot read key script '/dev/zero': not a regular file or a pipe")" \
  "$replay" --keys-file /dev/zero
expect 2 "$(literal "orbiline-replay: /dev/stdin: key script: longer than the limit of 16 MB (16777216 bytes)")" \
  "$replay" --keys-file /dev/stdin < <(cat /dev/zero)
# A name of 10 MB is quoted in 40 characters.
{ printf '{'; head -c 10000000 /dev/zero | tr '\0' x; printf '}'; } >"$work/name.keys"
expect 2 "$(literal "orbiline-replay: $work/name.keys: key script: unknown key name {xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...} at character 1")" \
  "$replay" --keys-file "$work/name.keys"

if [ "$kind" = plain ]; then
  echo "== memory"
  # The longest script taken runs in a 1 GB address space; in a space too
  # small for its steps it is refused in one line.
  head -c 16777216 /dev/zero | tr '\0' a >"$work/long.keys"
  expect_zero=$(prlimit --as=1000000000 -- "$replay" --keys-file "$work/long.keys" --limit 0 2>&1)
  status=$?
  [ "$status" -eq 0 ] || fail "the longest script in 1 GB: status $status"$'\n'"$expect_zero"
  expect 2 "$(literal "orbiline-replay: out of memory")" \
    prlimit --as=200000000 -- "$replay" --keys-file "$work/long.keys" --limit 0
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "all passed"
