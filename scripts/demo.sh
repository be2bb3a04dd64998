#!/usr/bin/env bash
# The agent on an embedded demo ERP: installs what is missing, builds, creates the
# demo ERP (once; later runs reuse it), starts the service simulator on a free port
# with the demo's promotions, runs without a window a catalogue synchronisation, a
# promotions synchronisation (what it created, refreshed and cancelled per store is
# read back from the ERP's promotion tables, with its warnings), then sends the demo's
# last complete sales day (every active store has sales and a fiscal summary that
# agrees) for every participating store, shows what the simulator received per kind
# and how the day stands, and stops the simulator. A run on a folder where all of that
# was already done sends nothing, creates no promotion and says so. Exits non-zero
# when any run fails. With --janela it then opens the program's window on the demo
# (the simulator stays up until the window is closed), when a display is present.
# With --correcao it instead builds a demo ERP with store 1's till concentrator (in
# demo-correcao/, rebuilt every time) and opens the window with the correction tool's tab.
set -euo pipefail
cd "$(dirname "$0")/.."
RAIZ=$(pwd)

JANELA=0
CORRECAO=0
for ARG in "$@"; do
  case "$ARG" in
    --janela) JANELA=1 ;;
    --correcao) CORRECAO=1 ;;
    *) echo "Opção desconhecida: $ARG (uso: scripts/demo.sh [--janela | --correcao])" >&2; exit 2 ;;
  esac
done

bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target kelquorvanta demo-erp quorvanta-sim >/dev/null

DEMO=${DEMO_DIR:-$RAIZ/demo}
AGENTE="$RAIZ/$BUILD_DIR/src/app/kelquorvanta"
SIMULADOR="$RAIZ/$BUILD_DIR/tools/quorvanta-sim/quorvanta-sim"
DEMO_ERP="$RAIZ/$BUILD_DIR/tools/demo-erp/demo-erp"

# The correction tool needs no service: a fresh demo whose store 1 lost the promotion
# quantities its concentrator still holds, and the window with the tool's tab.
if [ "$CORRECAO" -eq 1 ]; then
  DEMO=${DEMO_DIR:-$RAIZ/demo-correcao}
  "$DEMO_ERP" --pasta "$DEMO" --concentrador --substituir
  echo
  echo "Na aba \"Correção Tavix 73_76\", loja 1: processos 1 (dias afetados), 2 (concentrador),"
  echo "3 (carga na TAB_PRODUTO_PDV_AUX), 4 (cruzamento), 5 (correção), 6 e 7 (dias a reenviar)"
  echo "e 8 (DROP TABLE)."
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Sem display (DISPLAY/WAYLAND_DISPLAY): abra a janela com" >&2
    echo "  KELQUORVANTA_HOME=\"$DEMO\" \"$AGENTE\" --correcao" >&2
    exit 0
  fi
  KELQUORVANTA_HOME="$DEMO" "$AGENTE" --correcao
  exit $?
fi
# Written by demo-erp beside the database: the dates the demo was built with, so that
# a later run on another date still sends the same day, and the promotions the
# simulator offers the stores (made from the demo's own articles and store codes).
RESUMO="$DEMO/demo-erp.txt"
PROMOCOES="$DEMO/promocoes.json"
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

# The demo ERP comes first: the simulator starts with its promotions, and the stores
# are then pointed at the simulator's port, which changes from run to run.
if [ ! -f "$DEMO/ERP.FDB" ]; then
  echo "Criando o ERP de demonstração em $DEMO"
  "$DEMO_ERP" --pasta "$DEMO"
elif [ ! -f "$RESUMO" ] || [ ! -f "$PROMOCOES" ]; then
  echo "O ERP de demonstração em $DEMO não tem $(basename "$RESUMO") ou" \
    "$(basename "$PROMOCOES") (versão anterior); criando-o de novo"
  "$DEMO_ERP" --pasta "$DEMO" --substituir
else
  echo "Reutilizando o ERP de demonstração em $DEMO" \
    "(data de referência $(sed -n 's/^referencia=//p' "$RESUMO"))"
fi
DIA=$(sed -n 's/^ultimo_dia_completo=//p' "$RESUMO")

rm -f "$DEMO/sim.porta"
"$SIMULADOR" --usuario demo:demo --promocoes "$PROMOCOES" --arquivo-porta "$DEMO/sim.porta" \
  >"$DEMO/simulador.log" 2>&1 &
SIM_PID=$!
for _ in $(seq 1 100); do
  [ -s "$DEMO/sim.porta" ] && break
  sleep 0.1
done
[ -s "$DEMO/sim.porta" ] || { echo "O simulador não iniciou; veja $DEMO/simulador.log" >&2; exit 1; }
PORTA=$(cat "$DEMO/sim.porta")
URL="http://127.0.0.1:$PORTA/"
echo "Simulador do serviço Quorvanta em $URL (promoções de $(basename "$PROMOCOES"))"
printf "UPDATE TAB_PARAMETRO_LOJA SET DES_URL_QUORVANTA = '%s';\nCOMMIT;\n" "$URL" | erp >/dev/null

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

# One line per promotion of the ERP, fields separated by ';': store, service id (empty
# for the ERP's own), code, accepted flag, articles, gifts, description.
promocoes_erp() {
  printf "%s\n" "SET HEADING OFF;" \
    "SELECT P.COD_LOJA || ';' || COALESCE(P.COD_QUORVANTA, '') || ';' || P.COD_PROG || ';' ||
       COALESCE(P.FLG_QUORVANTA_ACEITA, '') || ';' ||
       (SELECT COUNT(*) FROM TAB_PRODUTO_PROG I WHERE I.COD_PROG = P.COD_PROG) || ';' ||
       (SELECT COUNT(*) FROM TAB_PRODUTO_PROG_BRINDES B WHERE B.COD_PROG = P.COD_PROG) || ';' ||
       COALESCE(P.DES_PROGRAMACAO, '')
     FROM TAB_PROGRAMACAO P
     ORDER BY P.COD_LOJA, CASE WHEN P.COD_QUORVANTA IS NULL THEN 1 ELSE 0 END,
       P.COD_QUORVANTA, P.COD_PROG;" | erp | sed 's/[[:space:]]*$//' | grep ';' || true
}
# Participating stores: active, with their service parameters.
lojas_participantes() {
  printf "%s\n" "SET HEADING OFF;" \
    "SELECT L.COD_LOJA FROM TAB_LOJA L JOIN TAB_PARAMETRO_LOJA P ON P.COD_LOJA = L.COD_LOJA
     WHERE L.FLG_DESATIVADA = 'N' ORDER BY L.COD_LOJA;" | erp | awk 'NF == 1 { print $1 }'
}
plural() { # count, singular, plural
  if [ "$1" -eq 1 ]; then echo "$1 $2"; else echo "$1 $3"; fi
}

echo
echo "== Sincronização de promoções (kelquorvanta --run promocoes) =="
PROMOCOES_ANTES=$(promocoes_erp)
LOG_DIA="$DEMO/KELQUORVANTA_LOGS/$(date +%Y-%m-%d).log"
TAMANHO_LOG=$(stat -c %s "$LOG_DIA" 2>/dev/null || echo 0)
set +e
KELQUORVANTA_HOME="$DEMO" "$AGENTE" --run promocoes | tee "$DEMO/promocoes-saida.txt"
CODIGO_PROMOCOES=${PIPESTATUS[0]}
set -e
# The run logs, per store, how many warnings it wrote to the day file.
AVISOS=$(grep -o 'alguns avisos([0-9]*)' "$DEMO/promocoes-saida.txt" | grep -o '[0-9]*' |
  awk '{ s += $1 } END { print s + 0 }')

echo
echo "== Promoções no ERP após a sincronização (TAB_PROGRAMACAO e seus artigos) =="
PROMOCOES_DEPOIS=$(promocoes_erp)
CRIADAS=0
ATUALIZADAS=0
CANCELADAS=0
for LOJA in $(lojas_participantes); do
  DA_LOJA=$(awk -F';' -v L="$LOJA" '$1 == L' <<<"$PROMOCOES_DEPOIS")
  if ! awk -F';' '$2 != "" { achou = 1 } END { exit !achou }' <<<"$DA_LOJA"; then
    echo "  loja $LOJA: nenhuma promoção do serviço"
  fi
  [ -n "$DA_LOJA" ] || continue
  while IFS=';' read -r _ ID PROG FLAG ARTIGOS BRINDES DESCRICAO; do
    DETALHE="$(plural "$ARTIGOS" artigo artigos)"
    [ "$BRINDES" -gt 0 ] && DETALHE="$DETALHE, $(plural "$BRINDES" brinde brindes)"
    if [ -z "$ID" ]; then
      echo "  loja $LOJA: programação $PROG do próprio ERP: $DESCRICAO ($DETALHE)"
      continue
    fi
    ANTES=$(awk -F';' -v L="$LOJA" -v I="$ID" '$1 == L && $2 == I { print $4 }' <<<"$PROMOCOES_ANTES")
    if [ "$FLAG" = N ]; then
      SITUACAO="recusada"
      if [ "$ANTES" = N ]; then O_QUE="já estava cancelada"; else O_QUE="cancelada"; fi
      CANCELADAS=$((CANCELADAS + 1))
    else
      SITUACAO="aceita"
      if [ -z "$ANTES" ]; then
        O_QUE="criada"
        CRIADAS=$((CRIADAS + 1))
      else
        O_QUE="atualizada"
        ATUALIZADAS=$((ATUALIZADAS + 1))
      fi
    fi
    echo "  loja $LOJA: promoção $ID $DESCRICAO — $O_QUE (programação $PROG, $SITUACAO, $DETALHE)"
  done <<<"$DA_LOJA"
done
echo "Promoções do serviço nesta execução: $CRIADAS criada(s), $ATUALIZADAS atualizada(s)," \
  "$CANCELADAS cancelada(s); $AVISOS aviso(s)."
if [ "$CRIADAS" -eq 0 ] && [ $((ATUALIZADAS + CANCELADAS)) -gt 0 ]; then
  echo "Nada novo: as promoções do serviço já estavam no ERP e foram só atualizadas."
fi
if [ "$AVISOS" -gt 0 ] && [ -f "$LOG_DIA" ]; then
  echo "Avisos (do log do dia, $LOG_DIA):"
  tail -c +$((TAMANHO_LOG + 1)) "$LOG_DIA" | tr -d '\r' | awk '
    /^Programação\(Quorvanta\) = / { promo = $3 }
    /^Loja = / { loja = $3 }
    /^Aviso = / { sub(/^Aviso = /, ""); print "  loja " loja ", promoção " promo ": " $0 }'
fi

CODIGO_VENDAS=0
CONCLUIDO_ANTES=0
echo
if [ -z "$DIA" ]; then
  echo "== Vendas: o ERP de demonstração não tem dia de vendas completo; nada a enviar =="
else
  # A sales run also synchronises the catalogue and the promotions again (nothing new).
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
echo "  listas de promoções pedidas (promociones): $(contagem promociones recebidas)," \
  "limites por cupom (promocionesXTicket): $(contagem promocionesXTicket recebidas)"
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
if [ "$CODIGO_PRODUTOS" -ne 0 ] || [ "$CODIGO_PROMOCOES" -ne 0 ] || [ "$CODIGO_VENDAS" -ne 0 ]; then
  echo "Falha: kelquorvanta --run produtos terminou com o código $CODIGO_PRODUTOS," \
    "--run promocoes com o código $CODIGO_PROMOCOES e --run vendas com o código" \
    "$CODIGO_VENDAS (1: algum registro falhou, o envio foi cancelado ou uma rotina não está" \
    "disponível nesta versão, veja as linhas [log] acima; 2: o envio não começou)." >&2
  for CODIGO in "$CODIGO_PRODUTOS" "$CODIGO_PROMOCOES"; do
    [ "$CODIGO" -ne 0 ] && exit "$CODIGO"
  done
  exit "$CODIGO_VENDAS"
fi
if [ "$JANELA" -eq 1 ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Sem display (DISPLAY/WAYLAND_DISPLAY): a janela não foi aberta. Veja scripts/screenshot.sh." >&2
    exit 1
  fi
  echo
  echo "== Janela do KelQuorvanta sobre o ERP de demonstração (feche-a para terminar) =="
  KELQUORVANTA_HOME="$DEMO" "$AGENTE"
fi
