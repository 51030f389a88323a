#!/usr/bin/env bash
# Installs what is missing, builds the game and its assets, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSORLITH_TESTS=OFF -DSORLITH_BENCHMARKS=OFF
cmake --build build/release
if [[ ! -x build/release/sorlith ]]; then
  echo "The game is not built yet." >&2
  exit 1
fi
# The game reads res/ relative to its working directory; the build makes it there.
cd build/release
exec ./sorlith
