#!/usr/bin/env bash
# Closing the window, SIGTERM and SIGINT each end the run at once, at the menu
# or half way through an answer, with exit status 0.
# shellcheck source=lib.bash
. "$(dirname "$0")/lib.bash"
start_xvfb
replay_picture menu ""
replay_picture typed "12"

for how in close term int; do
  for when in menu typed; do
    # A shell starts background jobs with SIGINT ignored; the user's
    # terminal would not.
    # (env's options come before its assignments, or they are not read as
    # options.)
    env --default-signal=INT -u SDL_RENDER_DRIVER -u SDL_FRAMEBUFFER_ACCELERATION \
      SDL_AUDIODRIVER=dummy "$orbiline" >"$work/stdout" 2>"$work/stderr" &
    program_pid=$!
    wait_for_window
    [ "$when" = typed ] && xdotool key 1 2
    expect_screen "$when" 5
    case $how in
      close) $tool close "$window" ;;
      term) kill -TERM "$program_pid" ;;
      int) kill -INT "$program_pid" ;;
    esac
    wait_for_exit 2
    [ "$exit_status" -eq 0 ] || fail "$how at the $when: exit status $exit_status, not 0"
    [ -s "$work/stderr" ] && fail "$how at the $when: stderr has $(cat "$work/stderr")"
    xdotool search --onlyvisible --name '^Orbiline$' >/dev/null && fail "$how: a window is left"
  done
done
echo "ok: window close, SIGTERM and SIGINT end the run with status 0"
