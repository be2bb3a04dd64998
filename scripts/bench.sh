#!/usr/bin/env bash
# Builds the benchmarks in an optimised build and runs them at their default sizes (a few
# minutes in all), then writes docs/DESEMPENHO.md: each figure with its target and whether
# it was met, the machine and the date. Run it on a machine doing nothing else: the
# ratios are measured side by side in one run, the rates are not.
#
#   bash scripts/bench.sh [--todos]
#
# --todos also runs engine_throughput and sales_day (several more minutes); their summary
# lines go into the page as they print them.
#
# BENCH_BUILD_DIR (default build-bench) is the build folder, RelWithDebInfo.
# CATALOGO_ARGS and LATENCIA_ARGS pass options to the two benchmarks, e.g.
# CATALOGO_ARGS="--produtos 100000 --lojas 20" for a chain's size (about an hour here).
# By default the catalogue is measured three times on each side, alternating, and each
# ratio is of the medians: one run of its smallest routine swings by several per cent.
set -euo pipefail

RAIZ="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BENCH_BUILD_DIR:-$RAIZ/build-bench}"
TODOS=0
for A in "$@"; do
    case "$A" in
    --todos) TODOS=1 ;;
    *)
        echo "uso: bash scripts/bench.sh [--todos]" >&2
        exit 2
        ;;
    esac
done

ALVOS=(catalogo_grande latencia)
[ "$TODOS" = 1 ] && ALVOS+=(engine_throughput sales_day)

LANCADOR=()
command -v ccache > /dev/null && LANCADOR=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$RAIZ" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LANCADOR[@]}" > /dev/null
cmake --build "$BUILD" -j"$(nproc)" --target "${ALVOS[@]}"

SAIDAS="$BUILD/bench-saidas"
mkdir -p "$SAIDAS"
CARGA_INICIO="$(cut -d' ' -f1-3 /proc/loadavg)"
INICIO="$(date -u '+%Y-%m-%d %H:%M UTC')"

# Runs one benchmark, its output on the terminal and in its file; a failed one is named
# in the page rather than ending the script, so that the others still run.
FALHAS=()
executa() {
    local Nome="$1"
    shift
    echo "== $Nome $*"
    if ! "$BUILD/bench/$Nome/$Nome" "$@" 2>&1 | tee "$SAIDAS/$Nome.txt"; then
        FALHAS+=("$Nome")
    fi
}
# shellcheck disable=SC2086 # the options are words
executa catalogo_grande ${CATALOGO_ARGS:---repeticoes 3}
# shellcheck disable=SC2086
executa latencia ${LATENCIA_ARGS:-}
if [ "$TODOS" = 1 ]; then
    executa engine_throughput
    executa sales_day
fi

CPU="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
MEMORIA="$(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"
COMMIT="$(git -C "$RAIZ" rev-parse --short HEAD 2> /dev/null || echo '?')"

DOC="$RAIZ/docs/DESEMPENHO.md"
{
    echo "# Desempenho"
    echo
    echo "Escrito por \`scripts/bench.sh\` em $INICIO (commit $COMMIT). Não editar à mão:"
    echo "rode o script de novo numa máquina sem outra carga."
    echo
    echo "Máquina: $(nproc) núcleo(s), $CPU, $MEMORIA de memória; carga média no início:"
    echo "$CARGA_INICIO."
    echo
    echo "| medida | valor | meta | atingida |"
    echo "|---|---|---|---|"
    for Nome in catalogo_grande latencia; do
        [ -f "$SAIDAS/$Nome.txt" ] || continue
        sed -n 's/^FIGURA \(.*\)|\(.*\)|\(.*\)|\(.*\)$/| \1 | \2 | \3 | \4 |/p' "$SAIDAS/$Nome.txt"
    done
    echo
    echo "## O que cada medida compara"
    echo
    echo "- \`catalogo_grande\`: a primeira sincronização do catálogo de um ERP de demonstração"
    echo "  (produtos, preços por loja, códigos de barras) feita pelo próprio \`kelquorvanta"
    echo "  --run produtos\`, como processo, contra o simulador; a taxa de cada rotina (registros"
    echo "  pelo tempo do motor, somado nas lojas) dividida pelo piso do ERP medido na mesma"
    echo "  execução: um programa simples que grava as mesmas linhas de status, uma transação"
    echo "  por registro, em 5 conexões. O pico de memória é o do processo \`kelquorvanta\`"
    echo "  (ru_maxrss). Cada lado é medido $(sed -n 's/.*repeticoes=\([0-9]*\).*/\1/p' "$SAIDAS/catalogo_grande.txt" 2> /dev/null | sed -n 1p) vez(es), alternados, e a razão é a das medianas."
    echo "  Tamanho padrão: $(sed -n 's/^produtos=\([0-9]*\).*lojas=[0-9]* (ativas \([0-9]*\)).*/\1 produtos x \2 lojas/p' "$SAIDAS/catalogo_grande.txt" 2> /dev/null);"
    echo "  o de uma rede: \`CATALOGO_ARGS=\"--produtos 100000 --lojas 20\"\`."
    echo "- \`latencia\`: a rotina de produtos no motor, com o simulador respondendo depois de 0,"
    echo "  5, 20 e 50 ms; a taxa dividida pelo ideal de 5 threads / latência (a 0 ms não há"
    echo "  ideal: só a taxa)."
    echo
    echo "O piso não faz requisição nenhuma; o programa, além das mesmas gravações, monta o"
    echo "corpo e faz a ida e volta HTTP de cada registro, e numa máquina de poucos núcleos"
    echo "divide a CPU com o simulador. A linha \"só HTTP\" da latência mostra o que a máquina"
    echo "permite a threads que só esperam a resposta."
    echo
    echo "## Onde vai o tempo de cada registro"
    echo
    echo "Cada um dos 5 workers trata um registro por vez, mas o commit do status de um registro"
    echo "e o início da transação do seguinte correm enquanto a requisição do seguinte está na"
    echo "rede: o ciclo de um registro (5 divididos pela taxa) é o maior entre essa ida e volta e"
    echo "esse trabalho do banco, mais a gravação do status e a montagem do corpo. O ciclo do piso"
    echo "é o mesmo trabalho do banco sem nada em paralelo: início, gravação do status e commit"
    echo "(gravação forçada do ERP). Para 0,90 do piso, o programa só pode gastar além do piso um"
    echo "nono do ciclo do piso; uma ida e volta HTTP sem banco nenhum custa, por worker, 5"
    echo "divididos pela taxa \"só HTTP\" a 0 ms, e fica escondida atrás do banco quando é menor"
    echo "que ele: o que sobra é a gravação do status, mais lenta que no piso porque as threads"
    echo "HTTP e o simulador dividem os mesmos núcleos com o banco embutido. Na latência, é o"
    echo "trabalho do banco que fica escondido atrás da espera pela resposta: o teto é a razão"
    echo "\"só HTTP\"."
    echo
    Http="$(sed -n 's/.*só HTTP, sem banco: \([0-9.]*\)).*/\1/p' "$SAIDAS/latencia.txt" 2> /dev/null | sed -n 1p)"
    sed -n 's/^FIGURA catalogo_grande [^:]*: \([a-z]*\) .*programa\/piso|[0-9.]* (\([0-9.]*\) \/ \([0-9.]*\) registros.*/\1 \2 \3/p' \
        "$SAIDAS/catalogo_grande.txt" 2> /dev/null |
        awk -v Http="${Http:-0}" '{
            Prog = 5000 / $2; Piso = 5000 / $3
            printf "- %s: ciclo do piso %.2f ms, do programa %.2f ms; o programa gasta %.2f ms a %s", $1, Piso, Prog, (Prog >= Piso ? Prog - Piso : Piso - Prog), (Prog >= Piso ? "mais" : "menos")
            printf " (a meta permitiria %.2f ms)", Piso / 9
            if (Http > 0) printf "; só a ida e volta HTTP: %.2f ms", 5000 / Http
            printf ".\n"
        }'
    if [ "${#FALHAS[@]}" -gt 0 ]; then
        echo
        echo "Terminaram com erro ou medição incompleta: ${FALHAS[*]} (saídas em \`$SAIDAS\`)."
    fi
    if [ "$TODOS" = 1 ]; then
        echo
        echo "## Outras medidas"
        echo
        echo '```'
        grep -h -E '^(motor=|rotina=|pico_memoria|metas:)' "$SAIDAS/engine_throughput.txt" \
            "$SAIDAS/sales_day.txt" 2> /dev/null || true
        echo '```'
    fi
} > "$DOC"
echo "== $DOC"
cat "$DOC"
[ "${#FALHAS[@]}" -eq 0 ]
