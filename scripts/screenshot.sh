#!/usr/bin/env bash
# Pictures of the main window on a fresh demo ERP: builds, creates the demo ERP in a
# folder of its own (SCREENSHOT_DIR, default build/screenshot), starts the service
# simulator, shows the window on a virtual X display with every store checked, and
# writes janela-antes.png and janela-depois.png (before and after a manual catalogue
# run; TIPO=1 promotions, TIPO=2 sales) and janela-envio-total.png and
# janela-desligar.png (the other schedule tabs) into that folder.
set -euo pipefail
cd "$(dirname "$0")/.."
RAIZ=$(pwd)

bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target kelquorvanta-captura demo-erp quorvanta-sim >/dev/null

PASTA=${SCREENSHOT_DIR:-$RAIZ/$BUILD_DIR/screenshot}
CAPTURA="$RAIZ/$BUILD_DIR/tools/kelquorvanta-captura/kelquorvanta-captura"
SIMULADOR="$RAIZ/$BUILD_DIR/tools/quorvanta-sim/quorvanta-sim"
DEMO_ERP="$RAIZ/$BUILD_DIR/tools/demo-erp/demo-erp"

rm -rf "$PASTA"
mkdir -p "$PASTA"
"$DEMO_ERP" --pasta "$PASTA" >/dev/null

SIM_PID=""
parar_simulador() {
  if [ -n "$SIM_PID" ] && kill -0 "$SIM_PID" 2>/dev/null; then
    kill "$SIM_PID" 2>/dev/null || true
    wait "$SIM_PID" 2>/dev/null || true
  fi
}
trap parar_simulador EXIT
"$SIMULADOR" --usuario demo:demo --promocoes "$PASTA/promocoes.json" \
  --arquivo-porta "$PASTA/sim.porta" >"$PASTA/simulador.log" 2>&1 &
SIM_PID=$!
for _ in $(seq 1 100); do
  [ -s "$PASTA/sim.porta" ] && break
  sleep 0.1
done
[ -s "$PASTA/sim.porta" ] || { echo "O simulador não iniciou; veja $PASTA/simulador.log" >&2; exit 1; }
URL="http://127.0.0.1:$(cat "$PASTA/sim.porta")/"
printf "UPDATE TAB_PARAMETRO_LOJA SET DES_URL_QUORVANTA = '%s';\nCOMMIT;\n" "$URL" |
  isql-fb -q -user SYSDBA -password masterkey "$PASTA/ERP.FDB" >/dev/null

KELQUORVANTA_HOME="$PASTA" xvfb-run -a -s "-screen 0 1280x900x24" \
  "$CAPTURA" --saida "$PASTA" --tipo "${TIPO:-0}"
echo "Imagens em $PASTA"
