#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice (an optimised
# build and one under AddressSanitizer and UndefinedBehaviorSanitizer), then
# runs each fuzz target for a bounded time. Fails when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
export SDL_AUDIODRIVER=dummy
export CTEST_OUTPUT_ON_FAILURE=1
# -noreset: tests that connect while the last client leaves would find the
# server resetting.
xvfb=(xvfb-run -a -s "-noreset -screen 0 1280x1024x24")

echo "== optimised build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSORLITH_WERROR=ON
cmake --build build/release -j "$jobs"
"${xvfb[@]}" ctest --test-dir build/release -j "$jobs" --timeout 600 -LE bench

echo "== benchmarks, each once and briefly (their figures are not checked)"
"${xvfb[@]}" ctest --test-dir build/release -L bench

echo "== sanitizer build"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORLITH_WERROR=ON -DSORLITH_SANITIZE=ON \
  -DSORLITH_BENCHMARKS=OFF
cmake --build build/asan -j "$jobs"
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
# Mesa's software renderer runs rasterizer threads that may still be winding
# down when the leak check stops the world at exit, and the check's tracer
# then dies on them ("LeakSanitizer has encountered a fatal error"); drawn on
# the calling thread, the pictures are the same.
export LP_NUM_THREADS=0
"${xvfb[@]}" ctest --test-dir build/asan -j "$jobs" --timeout 1200

echo "== fuzzing"
bash scripts/fuzz.sh
