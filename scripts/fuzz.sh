#!/usr/bin/env bash
# Builds the fuzz targets with clang in a build folder of their own and runs each one
# for the given seconds (60 by default), printing executions and failures per target.
# Usage: scripts/fuzz.sh [segundos]     (0: only build)
# FUZZ_BUILD_DIR names the build folder (default build-fuzz). Exits non-zero when a
# target failed; the failing input is kept in the folder the target's line names.
set -euo pipefail
cd "$(dirname "$0")/.."
segundos=${1:-60}
DIR=${FUZZ_BUILD_DIR:-build-fuzz}
command -v clang++ >/dev/null || { echo "clang++ não está instalado (scripts/install-deps.sh)" >&2; exit 1; }
lancador=()
command -v ccache >/dev/null && lancador=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$DIR" -DKQ_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "${lancador[@]}" >/dev/null
cmake --build "$DIR" -j"$(nproc)" >/dev/null
[ "$segundos" -eq 0 ] && exit 0
falhou=0
for executavel in "$DIR"/fuzz_*; do
  bash scripts/fuzz-alvo.sh "$executavel" "$segundos" || falhou=1
done
exit $falhou
