#!/usr/bin/env bash
# Runs a whole test program where no OpenGL context can be had, once for each
# case below. Where its rendering tests fail, each says why, every other test
# still runs and the program ends with status 1 after its summary of every
# test it lists, not with a crash part of the way through. Where they skip,
# it ends with status 0.
#   nocontext.sh TEST_PROGRAM
set -uo pipefail
program=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
listed=$("$program" --gtest_list_tests | grep -c '^  ')

fail() {
  echo "FAIL ($case_name): $*" >&2
  # What each failed test said, then the end of the run.
  grep -a -B1 -A8 -E '^[^[].*: Failure$' "$out" | head -n 80 >&2
  tail -n 40 "$out" >&2
  exit 1
}

# name | environment (env arguments) | status | a line the output must hold
cases=(
  "display without a server|DISPLAY=:65535|1|no window with an OpenGL context on display :65535: "
  "no display under CI|-u DISPLAY CI=true|1|no window with an OpenGL context without a display: "
  "no display outside CI|-u DISPLAY -u CI|0|no window with an OpenGL context (Couldn't create window!"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r case_name environment expected line <<<"$entry"
  # shellcheck disable=SC2086 # the environment is a list of env arguments
  env $environment SDL_AUDIODRIVER=dummy "$program" >"$out" 2>&1
  status=$?
  ((status == expected)) || fail "status $status, not $expected"
  grep -qE "^\[==========\] $listed tests? from [0-9]+ test suites? ran\." "$out" || fail "not all $listed tests ran"
  grep -qF -- "$line" "$out" || fail "no test said \"$line\""
  echo "PASS ($case_name): $listed tests ran"
done
