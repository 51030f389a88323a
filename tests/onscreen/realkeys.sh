#!/usr/bin/env bash
# Real X key events reach the frame loop: starts the probe (on the X server
# in DISPLAY, which should be its own: ownx.sh), types "x" (held long enough to repeat), then "q" with xdotool, and
# checks what the probe saw. Every wait is bounded.
#   realkeys.sh WINDOWPROBE
set -euo pipefail
probe=$1

[[ -n "${DISPLAY:-}" ]] || { echo "no X display"; exit 1; }
export SDL_AUDIODRIVER=dummy

out=$(mktemp)
probe_pid=
cleanup() {
  if [[ -n "$probe_pid" ]] && kill -0 "$probe_pid" 2>/dev/null; then kill -9 "$probe_pid" || true; fi
  rm -f "$out"
}
trap cleanup EXIT

"$probe" keys >"$out" 2>&1 &
probe_pid=$!
for _ in $(seq 100); do
  grep -q '^ready' "$out" && break
  kill -0 "$probe_pid" 2>/dev/null || { cat "$out"; echo "probe ended early"; exit 1; }
  sleep 0.1
done
grep -q '^ready' "$out" || { echo "probe never got ready"; exit 1; }
window=$(timeout 20 xdotool search --sync --name '^windowprobe keys$' | head -1)
xdotool windowfocus --sync "$window" || true

# Held for 1.5 s: X repeats after 660 ms by default.
xdotool keydown x
sleep 1.5
xdotool keyup x
xdotool key q

for _ in $(seq 100); do
  kill -0 "$probe_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$probe_pid" 2>/dev/null; then cat "$out"; echo "probe did not close on q"; exit 1; fi
wait "$probe_pid" || { cat "$out"; echo "probe failed"; exit 1; }
probe_pid=

fail() { cat "$out"; echo "$1"; exit 1; }
# KeyPressed (12) and KeyReleased (13) carry the key code of "x" (120) and "q" (113).
first=$(grep -m1 '^key 12 120' "$out") || fail "no press of x"
[[ "$first" == "key 12 120 repeat 0 x down" ]] || fail "first press: $first"
grep -q '^key 12 120 repeat 1 x down$' "$out" || fail "no repeated press of x"
grep -q '^key 13 120 repeat 0 x up$' "$out" || fail "no release of x"
grep -q '^key 13 113 repeat 0 x up$' "$out" || fail "no release of q"
echo "ok"
