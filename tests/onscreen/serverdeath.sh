#!/usr/bin/env bash
# The X server goes away under a running program: for each way it can end
# (SIGKILL, SIGTERM), starts an X server of its own, holds the probe's first
# frame, ends the server and lets the frame go on to its swap. The probe must
# end within 10 s with status 1 and the failure report, not spin in the swap.
#   serverdeath.sh WINDOWPROBE
set -uo pipefail
probe=$1
dir=$(mktemp -d)
server=
running=
cleanup() {
  [[ -n "$running" ]] && kill -9 "$running" 2>/dev/null
  [[ -n "$server" ]] && kill -9 "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
# A probe that ended early must not end this script unheard when it writes
# to the probe.
trap '' PIPE

fail() {
  echo "FAIL ($signal): $*" >&2
  [[ -s $dir/err ]] && { echo "--- probe stderr:" >&2; head -c 4000 "$dir/err" >&2; }
  exit 1
}

# Runs "$@" until it succeeds, for at most $1 s; false when it never did.
within() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

alive() { kill -0 "$1" 2>/dev/null; }
ready() { grep -qx ready "$dir/out"; }
gone() { ! alive "$1"; }

for signal in KILL TERM; do
  rm -f "$dir"/*
  mkfifo "$dir/display" "$dir/in"
  Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
  server=$!
  read -r -t 30 number <"$dir/display" || fail "Xvfb did not start: $(cat "$dir/log")"
  DISPLAY=":$number" "$probe" held <"$dir/in" >"$dir/out" 2>"$dir/err" &
  running=$!
  # Held open until the hold is to end: the probe's standard input.
  exec 4>"$dir/in"
  within 60 ready || fail "the probe never reached its hold"
  kill -"$signal" "$server"
  within 30 gone "$server" || fail "Xvfb did not end on SIG$signal"
  wait "$server" 2>/dev/null
  server=
  if ! echo go >&4; then
    wait "$running"
    fail "the probe ended in its hold, status $?"
  fi
  exec 4>&-
  within 10 gone "$running" || fail "the probe did not end within 10 s of its frame going on"
  status=0
  wait "$running" || status=$?
  running=
  ((status == 1)) || fail "status $status, not 1"
  grep -qE '^platform::Exception@[^ ]+\([0-9]+\): Lost the connection to the display$' "$dir/err" ||
    fail "no failure report"
  grep -qxF -- "----------------" "$dir/err" || fail "no stack trace"
  echo "PASS (SIG$signal)"
done
