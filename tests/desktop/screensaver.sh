#!/usr/bin/env bash
# Under the real XScreenSaver: with `orbiline --root` its only program,
# activating the screen saver puts the show on the screen, and deactivating
# it ends the program, which leaves no error output.  XScreenSaver runs in a
# home of its own that holds the settings and a copy of the program.  It
# runs no programs for root, so under root it runs as nobody (to whom the
# build folder may be closed).
# shellcheck source=lib.bash
. "$(dirname "$0")/lib.bash"
need xscreensaver xscreensaver-command
start_xvfb

home="$work/saver"
mkdir -p "$home"
cp "$orbiline" "$home/orbiline"
cat >"$home/.xscreensaver" <<SETTINGS
mode: one
selected: 0
timeout: 0:30:00
lock: False
fade: False
unfade: False
splash: False
dpmsEnabled: False
programs: "Orbiline" $home/orbiline --root 2>>$home/orbiline.err \\n\\
SETTINGS
saver_user=$(id -un)
saver_prefix=()
if [ "$(id -u)" -eq 0 ]; then
  need runuser
  saver_user=nobody
  saver_prefix=(runuser -u nobody --)
  chown -R nobody "$home"
  chmod 755 "$work"
fi
as_saver() { "${saver_prefix[@]}" env HOME="$home" DISPLAY="$DISPLAY" "$@"; }

as_saver xscreensaver --no-splash >"$work/xscreensaver.log" 2>&1 &
helper_pids+=($!)
saver_answers() { as_saver xscreensaver-command -version >/dev/null 2>&1; }
wait_until 20 "xscreensaver did not start (see $work/xscreensaver.log)" saver_answers
as_saver xscreensaver-command -activate >/dev/null || fail "xscreensaver-command -activate failed"

saver_started() { saver=$(pgrep -u "$saver_user" -f "^$home/orbiline --root"); }
wait_until 20 "XScreenSaver did not start orbiline (see $work/xscreensaver.log)" saver_started
echo "XScreenSaver runs orbiline --root as process $saver"
# The show on the screen: a picture in the adapter's colours, at 4:3 in the
# middle of the screen, black round it, with more than the show's first
# countdown on it.
show_on_screen() {
  screenshot_root "$work/screen.ppm" && $tool letterbox "$work/screen.ppm" >"$work/letterbox.txt" &&
    [ "$($tool colours "$work/screen.ppm" | wc -l)" -ge 3 ]
}
wait_until 20 "the show is not on the screen (see $work/letterbox.txt)" show_on_screen
echo "on the screen: $(cat "$work/letterbox.txt")"

as_saver xscreensaver-command -deactivate >/dev/null || fail "xscreensaver-command -deactivate failed"
saver_gone() { ! kill -0 "$saver" 2>/dev/null; }
wait_until 10 "orbiline still runs after the screen saver was deactivated" saver_gone
[ -s "$home/orbiline.err" ] && fail "orbiline wrote: $(head -c 2000 "$home/orbiline.err")"
echo "ok: XScreenSaver shows the show and ends it; no error output"
