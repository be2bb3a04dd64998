#!/usr/bin/env bash
# Builds the Debian package kelquorvanta_<versão>_amd64.deb with CPack: installs what
# is missing, configures and builds the program, its manual page and the two tools
# the package carries in the build folder (BUILD_DIR, build by default), packs them
# into PACOTE_DIR (the build folder by default) and prints the package's path on its
# last line. SO_EMPACOTAR=1 only packs what the build folder already holds.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
PACOTE_DIR=${PACOTE_DIR:-$BUILD_DIR}

if [ "${SO_EMPACOTAR:-0}" != 1 ]; then
  bash scripts/install-deps.sh
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD_DIR" -j"$(nproc)" \
    --target kelquorvanta kelquorvanta-manual kelquorvanta-sconf kelquorvanta-sconf-manual \
    quorvanta-sim quorvanta-sim-manual
fi

mkdir -p "$PACOTE_DIR"
PACOTE_DIR=$(cd "$PACOTE_DIR" && pwd)
Registro="$PACOTE_DIR/cpack.log"
if ! cpack -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$PACOTE_DIR" >"$Registro" 2>&1; then
  cat "$Registro" >&2
  echo "pacote.sh: o CPack não gerou o pacote (registro acima)." >&2
  exit 1
fi
# CPack names what it wrote: "CPack: - package: <caminho> generated."
Pacote=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$Registro" | tail -n 1)
if [ -z "$Pacote" ] || [ ! -f "$Pacote" ]; then
  cat "$Registro" >&2
  echo "pacote.sh: o CPack não informou o pacote gerado (registro acima)." >&2
  exit 1
fi
echo "$Pacote"
