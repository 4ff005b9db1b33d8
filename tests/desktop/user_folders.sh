#!/usr/bin/env bash
# Screenshots go where the desktop keeps the user's pictures: the folder
# user-dirs.dirs names (translated or moved, as desktops write it), with
# $HOME expanded; the title shows the whole path.  A screenshot that cannot
# be written leaves no file and says why in the title.
# shellcheck source=lib.bash
. "$(dirname "$0")/lib.bash"
need xdg-user-dir
start_xvfb
home="$work/home"
mkdir -p "$home/.config" "$home/Bilder" "$home/Pictures"
# shellcheck disable=SC2016  # $HOME as the file holds it
printf '%s\n' '# written by xdg-user-dirs-update' 'XDG_DESKTOP_DIR="$HOME/Schreibtisch"' \
  'XDG_PICTURES_DIR="$HOME/Bilder"' >"$home/.config/user-dirs.dirs"
[ "$(HOME=$home XDG_CONFIG_HOME='' xdg-user-dir PICTURES)" = "$home/Bilder" ] ||
  fail "xdg-user-dir reads the file otherwise: $(HOME=$home xdg-user-dir PICTURES)"

# The program started in a folder of its own, with the user's home and
# nothing but user-dirs.dirs to say where the pictures go.
start_in() {
  launcher=(env -C "$1" -u XDG_PICTURES_DIR -u XDG_CONFIG_HOME HOME="$home")
  start_program
  launcher=()
}

start_in "$work"
wait_for_window
xdotool key ctrl+F5
expect_title "^Orbiline: screenshot $home/Bilder/Orbiline/orbiline-[0-9-]*\\.png\$" 3
shots=("$home/Bilder/Orbiline"/orbiline-*.png)
[ ${#shots[@]} -eq 2 ] || fail "the screenshot wrote ${#shots[@]} files: ${shots[*]}"
[ -z "$(ls -A "$home/Pictures")" ] || fail "something went to ~/Pictures too"

kill -TERM "$program_pid"
wait_for_exit 2
[ "$exit_status" -eq 0 ] || fail "SIGTERM gave exit status $exit_status"

# Nowhere to write: a file of the Orbiline folder's name is in the way, and
# the current folder takes no files (/proc): no file, the reason in the
# title and on stderr.
rm -r "$home/Bilder/Orbiline"
touch "$home/Bilder/Orbiline"
start_in /proc
wait_for_window
xdotool key ctrl+F5
expect_title "^Orbiline: no screenshot: cannot write '/proc/orbiline-" 3
[ -z "$(find "$home" -name 'orbiline-*.png' -newer "$home/Bilder/Orbiline")" ] ||
  fail "a failed screenshot left $(find "$home" -name 'orbiline-*.png' -newer "$home/Bilder/Orbiline")"
grep -q "^orbiline: cannot write '/proc/orbiline-" "$work/stderr" ||
  fail "the failure is not on stderr: $(cat "$work/stderr")"
kill -TERM "$program_pid"
wait_for_exit 2
[ "$exit_status" -eq 0 ] || fail "SIGTERM gave exit status $exit_status"
echo "ok: the screenshot went to the folder user-dirs.dirs names, and a failed one left nothing"
