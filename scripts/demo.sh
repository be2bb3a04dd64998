#!/usr/bin/env bash
# The agent on an embedded demo ERP: installs what is missing, builds, creates the
# demo ERP (once; later runs reuse it), starts the service simulator on a free port,
# runs a catalogue synchronisation without a window, then sends the demo's last
# complete sales day (every active store has sales and a fiscal summary that agrees)
# for every participating store, shows what the simulator received per kind and how
# the day stands, and stops the simulator. A run on a folder where all of that was
# already sent sends nothing and says so. Exits non-zero when either run fails.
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
# Written by demo-erp beside the database: the dates the demo was built with, so that
# a later run on another date still sends the same day.
RESUMO="$DEMO/demo-erp.txt"
mkdir -p "$DEMO"

SIM_PID=""
parar_simulador() {
  if [ -n "$SIM_PID" ] && kill -0 "$SIM_PID" 2>/dev/null; then
    kill "$SIM_PID" 2>/dev/null || true
    wait "$SIM_PID" 2>/dev/null || true
  fi
}
trap parar_simulador EXIT

# Statements on the demo ERP while the agent is not running (one process at a time
# may open the embedded database).
erp() {
  isql-fb -q -user SYSDBA -password masterkey "$DEMO/ERP.FDB"
}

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
elif [ ! -f "$RESUMO" ]; then
  echo "O ERP de demonstração em $DEMO não tem $(basename "$RESUMO") (versão anterior); criando-o de novo"
  "$DEMO_ERP" --pasta "$DEMO" --url "$URL" --substituir
else
  echo "Reutilizando o ERP de demonstração em $DEMO" \
    "(data de referência $(sed -n 's/^referencia=//p' "$RESUMO"))"
  # The simulator's port changes from run to run; the stores follow it.
  printf "UPDATE TAB_PARAMETRO_LOJA SET DES_URL_QUORVANTA = '%s';\nCOMMIT;\n" "$URL" | erp >/dev/null
fi
DIA=$(sed -n 's/^ultimo_dia_completo=//p' "$RESUMO")

# "<store> <S|N>" per participating store with a send row for the day.
situacao_dia() {
  printf "SET HEADING OFF;\nSELECT COD_LOJA, FLG_CONCLUIDO FROM TAB_QUORVANTA_ENVIO WHERE DTA_ENVIO = '%s' ORDER BY COD_LOJA;\n" "$DIA" |
    erp | awk 'NF == 2 { print $1, $2 }'
}

echo
echo "== Sincronização de produtos (kelquorvanta --run produtos) =="
set +e
KELQUORVANTA_HOME="$DEMO" "$AGENTE" --run produtos
CODIGO_PRODUTOS=$?
set -e

CODIGO_VENDAS=0
CONCLUIDO_ANTES=0
echo
if [ -z "$DIA" ]; then
  echo "== Vendas: o ERP de demonstração não tem dia de vendas completo; nada a enviar =="
else
  echo "== Vendas de $DIA, o último dia completo da demonstração" \
    "(kelquorvanta --run vendas --data $DIA) =="
  ANTES=$(situacao_dia)
  if [ -n "$ANTES" ] && ! grep -q ' N$' <<<"$ANTES"; then
    CONCLUIDO_ANTES=1
    echo "O dia $DIA já está concluído em todas as lojas participantes" \
      "($(awk '{ print $1 }' <<<"$ANTES" | paste -sd, - | sed 's/,/, /g')): as vendas não são enviadas de novo."
  fi
  set +e
  KELQUORVANTA_HOME="$DEMO" "$AGENTE" --run vendas --data "$DIA"
  CODIGO_VENDAS=$?
  set -e
fi

echo
echo "== Recebido pelo simulador =="
CONTAGENS=$(curl -s "${URL}_admin/contagens")
# Field of one endpoint's counts ("aceitas", "recebidas", ...); 0 when absent.
contagem() {
  local N
  N=$(grep -o "\"$1\":{[^}]*}" <<<"$CONTAGENS" | grep -o "\"$2\":[0-9]*" | cut -d: -f2)
  echo "${N:-0}"
}
RECEBIDAS_CATALOGO=0
RECEBIDAS_VENDAS=0
for TIPO in "articulos:produtos" "precios:preços" "barras:códigos de barras" \
  "movimientos:cupons" "cierresDiarios:fechamentos diários" \
  "cierresPromociones:fechamentos de promoções"; do
  ENDPOINT=${TIPO%%:*}
  ACEITAS=$(contagem "$ENDPOINT" aceitas)
  RECEBIDAS=$(contagem "$ENDPOINT" recebidas)
  LINHA="  ${TIPO#*:} ($ENDPOINT): $ACEITAS aceito(s)"
  [ "$RECEBIDAS" -ne "$ACEITAS" ] && LINHA="$LINHA de $RECEBIDAS recebido(s)"
  echo "$LINHA"
  case $ENDPOINT in
    articulos | precios | barras) RECEBIDAS_CATALOGO=$((RECEBIDAS_CATALOGO + RECEBIDAS)) ;;
    *) RECEBIDAS_VENDAS=$((RECEBIDAS_VENDAS + RECEBIDAS)) ;;
  esac
done
if [ "$RECEBIDAS_CATALOGO" -eq 0 ]; then
  echo "Catálogo: nada enviado; produtos, preços e códigos de barras não mudaram desde o envio anterior."
fi
if [ -n "$DIA" ]; then
  if [ "$RECEBIDAS_VENDAS" -eq 0 ] && [ "$CONCLUIDO_ANTES" -eq 1 ]; then
    echo "Vendas de $DIA: nada enviado; o dia já estava concluído."
  fi
  echo
  echo "== Situação do dia $DIA (TAB_QUORVANTA_ENVIO) =="
  situacao_dia | while read -r LOJA FLAG; do
    if [ "$FLAG" = S ]; then
      echo "  loja $LOJA: concluído"
    else
      echo "  loja $LOJA: pendente"
    fi
  done
fi
echo
echo "Logs do agente: $DEMO/KELQUORVANTA_LOGS/"
echo "Arquivos JSON:  $DEMO/KELQUORVANTA_JSONS/"
if [ "$CODIGO_PRODUTOS" -ne 0 ] || [ "$CODIGO_VENDAS" -ne 0 ]; then
  echo "Falha: kelquorvanta --run produtos terminou com o código $CODIGO_PRODUTOS e" \
    "--run vendas com o código $CODIGO_VENDAS (1: algum registro falhou, o envio foi" \
    "cancelado ou uma rotina não está disponível nesta versão, veja as linhas [log] acima;" \
    "2: o envio não começou)." >&2
  [ "$CODIGO_PRODUTOS" -ne 0 ] && exit "$CODIGO_PRODUTOS"
  exit "$CODIGO_VENDAS"
fi
