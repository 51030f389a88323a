#!/usr/bin/env bash
# Real X key events reach the frame loop: starts the probe (on the X server
# in DISPLAY, which should be its own: ownx.sh), holds "x" down until the
# probe has seen it repeat, then types "q" with xdotool, and checks what the
# probe saw. Every wait is for a condition, bounded.
#   realkeys.sh WINDOWPROBE
set -euo pipefail
probe=$1

[[ -n "${DISPLAY:-}" ]] || { echo "no X display"; exit 1; }
export SDL_AUDIODRIVER=dummy
limit=60

out=$(mktemp)
probe_pid=
cleanup() {
  if [[ -n "$probe_pid" ]] && kill -0 "$probe_pid" 2>/dev/null; then kill -9 "$probe_pid" || true; fi
  rm -f "$out"
}
trap cleanup EXIT

fail() { cat "$out"; echo "$1"; exit 1; }
# Runs "$@" until it succeeds; fails with $1 after $limit s.
await() {
  local what=$1 deadline=$((SECONDS + limit))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || fail "$what (within $limit s)"
    sleep 0.05
  done
}
printed() { grep -q "$1" "$out"; }
ended() { ! kill -0 "$probe_pid" 2>/dev/null; }

"$probe" keys >"$out" 2>&1 &
probe_pid=$!
ready() { printed '^ready' || { ended && fail "probe ended early"; }; }
await "probe never got ready" ready
window=$(timeout $limit xdotool search --sync --name '^windowprobe keys$' | head -1)
[[ -n "$window" ]] || fail "no probe window"
xdotool windowfocus "$window" 2>/dev/null || true
focused() { [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$window" ]]; }
await "the probe window never got the focus" focused

# Held until X repeats it (after 660 ms by default).
xdotool keydown x
await "no repeated press of x" printed '^key 12 120 repeat 1 x down$'
xdotool keyup x
await "no release of x" printed '^key 13 120 repeat 0 x up$'
xdotool key q
await "probe did not close on q" ended
status=0
wait "$probe_pid" || status=$?
((status == 0)) || fail "probe ended with status $status"
probe_pid=

# KeyPressed (12) and KeyReleased (13) carry the key code of "x" (120) and "q" (113).
first=$(grep -m1 '^key 12 120' "$out") || fail "no press of x"
[[ "$first" == "key 12 120 repeat 0 x down" ]] || fail "first press: $first"
grep -q '^key 13 113 repeat 0 x up$' "$out" || fail "no release of q"
echo "ok"
