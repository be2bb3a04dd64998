#!/usr/bin/env bash
# The agent on an embedded demo ERP: installs what is missing, builds, creates the
# demo ERP (once; later runs reuse it), starts the service simulator on a free port,
# runs a catalogue synchronisation without a window, shows what the simulator
# received and where the logs are, and stops the simulator.
set -euo pipefail
cd "$(dirname "$0")/.."
RAIZ=$(pwd)

bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target kelquorvanta demo-erp quorvanta-sim >/dev/null

DEMO=${DEMO_DIR:-$RAIZ/demo}
AGENTE="$RAIZ/$BUILD_DIR/src/app/kelquorvanta"
SIMULADOR="$RAIZ/$BUILD_DIR/tools/quorvanta-sim/quorvanta-sim"
DEMO_ERP="$RAIZ/$BUILD_DIR/tools/demo-erp/demo-erp"
mkdir -p "$DEMO"

SIM_PID=""
parar_simulador() {
  if [ -n "$SIM_PID" ] && kill -0 "$SIM_PID" 2>/dev/null; then
    kill "$SIM_PID" 2>/dev/null || true
    wait "$SIM_PID" 2>/dev/null || true
  fi
}
trap parar_simulador EXIT

rm -f "$DEMO/sim.porta"
"$SIMULADOR" --usuario demo:demo --arquivo-porta "$DEMO/sim.porta" >"$DEMO/simulador.log" 2>&1 &
SIM_PID=$!
for _ in $(seq 1 100); do
  [ -s "$DEMO/sim.porta" ] && break
  sleep 0.1
done
[ -s "$DEMO/sim.porta" ] || { echo "O simulador não iniciou; veja $DEMO/simulador.log" >&2; exit 1; }
PORTA=$(cat "$DEMO/sim.porta")
URL="http://127.0.0.1:$PORTA/"
echo "Simulador do serviço Quorvanta em $URL"

if [ ! -f "$DEMO/ERP.FDB" ]; then
  echo "Criando o ERP de demonstração em $DEMO"
  "$DEMO_ERP" --pasta "$DEMO" --url "$URL"
else
  echo "Reutilizando o ERP de demonstração em $DEMO"
  # The simulator's port changes from run to run; the stores follow it.
  printf "UPDATE TAB_PARAMETRO_LOJA SET DES_URL_QUORVANTA = '%s';\nCOMMIT;\n" "$URL" |
    isql-fb -q -user SYSDBA -password masterkey "$DEMO/ERP.FDB" >/dev/null
fi

echo
echo "== Sincronização de produtos (kelquorvanta --run produtos) =="
set +e
KELQUORVANTA_HOME="$DEMO" "$AGENTE" --run produtos
CODIGO=$?
set -e

echo
echo "== Recebido pelo simulador =="
curl -s "${URL}_admin/contagens" |
  grep -o '"[A-Za-z]*":{"aceitas":[0-9]*' |
  sed 's/"\([A-Za-z]*\)":{"aceitas":\([0-9]*\)/  \1: \2 aceito(s)/'
echo
echo "Logs do agente: $DEMO/KELQUORVANTA_LOGS/"
echo "Arquivos JSON:  $DEMO/KELQUORVANTA_JSONS/"
exit $CODIGO
