#!/usr/bin/env bash
# The one test command: installs what is missing, configures, builds with every
# core and runs the whole suite. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
# The fuzz targets in their own clang build folder inside this one, where the
# suite's fuzz tests (label fuzz) look for them.
FUZZ_BUILD_DIR="$BUILD_DIR/fuzz-clang" bash scripts/fuzz.sh 0
cd "$BUILD_DIR"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j"$(nproc)" "$@"
