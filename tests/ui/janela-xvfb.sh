#!/usr/bin/env bash
# The window on a real X server (Xvfb): a fresh demo ERP, the simulator, the window
# shown as the program shows it, every store checked and a manual catalogue run
# started from its button; passes when the run ends and both pictures are written.
# Arguments: demo-erp, quorvanta-sim, kelquorvanta-captura.
set -euo pipefail
DEMO_ERP=$1
SIMULADOR=$2
CAPTURA=$3
command -v xvfb-run >/dev/null || { echo "xvfb-run ausente"; exit 77; }

PASTA=$(mktemp -d)
SIM_PID=""
fim() {
  if [ -n "$SIM_PID" ]; then kill "$SIM_PID" 2>/dev/null || true; wait "$SIM_PID" 2>/dev/null || true; fi
  rm -rf "$PASTA"
}
trap fim EXIT

"$DEMO_ERP" --pasta "$PASTA" >/dev/null
"$SIMULADOR" --usuario demo:demo --promocoes "$PASTA/promocoes.json" \
  --arquivo-porta "$PASTA/sim.porta" >"$PASTA/simulador.log" 2>&1 &
SIM_PID=$!
for _ in $(seq 1 100); do
  [ -s "$PASTA/sim.porta" ] && break
  sleep 0.1
done
[ -s "$PASTA/sim.porta" ] || { echo "o simulador não iniciou"; cat "$PASTA/simulador.log"; exit 1; }
URL="http://127.0.0.1:$(cat "$PASTA/sim.porta")/"
printf "UPDATE TAB_PARAMETRO_LOJA SET DES_URL_QUORVANTA = '%s';\nCOMMIT;\n" "$URL" |
  isql-fb -q -user SYSDBA -password masterkey "$PASTA/ERP.FDB" >/dev/null

# Its own runtime folder for the single-instance guard, the test's own X display.
env -u QT_QPA_PLATFORM KELQUORVANTA_HOME="$PASTA" KELQUORVANTA_RUNTIME_DIR="$PASTA" \
  xvfb-run -a -s "-screen 0 1280x900x24" "$CAPTURA" --saida "$PASTA" --tipo 0
for F in janela-antes.png janela-depois.png janela-historico.png janela-historico-logs.png; do
  [ "$(head -c 8 "$PASTA/$F" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] ||
    { echo "$F não é uma imagem PNG"; exit 1; }
done
# The run sent the demo's catalogue.
Contagens=$(curl -s "${URL}_admin/contagens")
grep -q '"articulos":{"aceitas":106' <<<"$Contagens" ||
  { echo "o catálogo não chegou ao simulador: $Contagens"; exit 1; }
echo "janela sob Xvfb: ok"
