#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a bounded time
# with a fixed seed. A crash, leak or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORLITH_FUZZ=ON \
  -DSORLITH_TESTS=OFF -DSORLITH_BENCHMARKS=OFF \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
cmake --build build/fuzz -j "$(nproc)"

shopt -s nullglob
targets=(build/fuzz/fuzzers/*_fuzz)
if ((${#targets[@]} == 0)); then
  echo "no fuzz targets were built" >&2
  exit 1
fi
# A request for more memory than any machine has (a size computed negative,
# say) fails as malloc fails without the sanitizer, so that what is tested is
# how the code meets that failure; requests past -rss_limit_mb still fail the run.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for target in "${targets[@]}"; do
  name=$(basename "$target")
  corpus=build/fuzz/corpus/$name
  rm -rf "$corpus"
  mkdir -p "$corpus"
  # Seeds: committed files under fuzz/<library>/<name>_seeds/, and whatever the
  # target writes itself when asked (see fuzz/README.md).
  for dir in fuzz/*/"${name}"_seeds; do cp -r "$dir"/. "$corpus"/; done
  SORLITH_WRITE_SEEDS=$corpus "$target" -runs=0 >/dev/null 2>&1 || true
  # Options of the target's own: fuzz/<library>/<name>.options, one flag a line.
  options=()
  for file in fuzz/*/"${name}".options; do mapfile -t -O "${#options[@]}" options <"$file"; done
  echo "-- $name: -max_total_time=$seconds ${options[*]}"
  status=0
  # A reproducer of a fault is kept as build/fuzz/<name>-crash-..., not in the tree.
  "$target" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/$name-" "${options[@]}" "$corpus" >build/fuzz/$name.log 2>&1 || status=$?
  grep -aE '^(stat::number_of_executed_units|#[0-9]+[[:space:]]+DONE)' build/fuzz/$name.log || true
  # A target that stops early for any reason has failed, reported or not.
  if ((status != 0)) ||
    grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: ' build/fuzz/$name.log; then
    echo "$name found a fault:" >&2
    tail -n 60 build/fuzz/$name.log >&2
    exit 1
  fi
done
