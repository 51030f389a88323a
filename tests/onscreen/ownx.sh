#!/usr/bin/env bash
# Runs a command on an X server of its own, so that windows of tests running
# side by side neither cover each other nor steal each other's focus. The
# server picks its own display number (no race between parallel starts) and
# takes the screen size of the display it was started from, so a run under a
# small screen tests a small screen (1280x1024 when there is none).
# Without Xvfb the command runs as it is.
#   ownx.sh COMMAND [ARGS...]
set -uo pipefail
if ! command -v Xvfb >/dev/null; then
  exec "$@"
fi
size=
if [[ -n "${DISPLAY:-}" ]] && command -v xdpyinfo >/dev/null; then
  size=$(xdpyinfo 2>/dev/null | awk '/dimensions:/ { print $2; exit }')
fi
[[ "$size" =~ ^[0-9]+x[0-9]+$ ]] || size=1280x1024
dir=$(mktemp -d)
mkfifo "$dir/display"
# -noreset: by default the server resets whenever its last client leaves, and
# the command's own short-lived clients (xdotool, a pixel reader) come and go
# all the time; a window opened during such a reset finds no server.
Xvfb -displayfd 3 -noreset -screen 0 "${size}x24" -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
# Xvfb can miss a SIGTERM that comes just before it waits for clients, and
# then waits for ever: after 5 s it is killed outright.
stop_server() {
  kill "$server" 2>/dev/null
  for _ in $(seq 50); do
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap stop_server EXIT
if ! read -r -t 30 number <"$dir/display"; then
  echo "Xvfb did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
# Under the sanitizers, LeakSanitizer's own tracer can die at the program's
# exit ("Tracer caught signal 11"), after the program has done its work and
# before any leak is looked at: a fault of the sanitizer that says nothing of
# the program. A run that ends so, and no other, is run once more. Standard
# error is kept to tell, and shown as it is once the command has ended.
DISPLAY=":$number" "$@" 2>"$dir/stderr"
status=$?
cat "$dir/stderr" >&2
if ((status != 0)) && grep -q 'Tracer caught signal' "$dir/stderr" &&
  grep -q 'LeakSanitizer has encountered a fatal error' "$dir/stderr" &&
  ! grep -q -e 'detected memory leaks' -e 'ERROR: AddressSanitizer' -e 'runtime error:' "$dir/stderr"; then
  echo "(LeakSanitizer's tracer died at exit: once more)" >&2
  DISPLAY=":$number" "$@"
  status=$?
fi
exit "$status"
