#!/usr/bin/env bash
# Runs a whole test program on a display that names no server. Its rendering
# tests then fail, each saying why, and every other test still runs: the
# program ends with status 1 after its summary of every test it lists, not
# with a crash part of the way through.
#   nocontext.sh TEST_PROGRAM
set -uo pipefail
program=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
listed=$("$program" --gtest_list_tests | grep -c '^  ')
# A display number no server is started on here.
DISPLAY=:65535 SDL_AUDIODRIVER=dummy "$program" >"$out" 2>&1
status=$?
fail() {
  echo "FAIL: $*" >&2
  tail -n 40 "$out" >&2
  exit 1
}
((status == 1)) || fail "status $status, not 1"
grep -qE "^\[==========\] $listed tests? from [0-9]+ test suites? ran\." "$out" || fail "not all $listed tests ran"
grep -q "no window with an OpenGL context on display :65535: " "$out" || fail "no test said why it failed"
echo "PASS: $listed tests ran"
