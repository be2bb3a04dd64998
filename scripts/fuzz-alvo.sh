#!/usr/bin/env bash
# Runs one fuzz target for a number of seconds on its seed corpus and prints one line:
#   <alvo>: <N> execuções, <K> falhas
# Usage: scripts/fuzz-alvo.sh <executável fuzz_<alvo>> <segundos>
# The seed corpus (fuzz/corpus/<alvo>/) and dictionary (fuzz/<alvo>.dict) are only
# read; what the run finds goes to a folder of its own, removed when nothing failed
# and kept, with the failing input, when something did. Exit 0 without failures, 1
# with one, 77 when the target is not built (no clang: CTest counts it as skipped).
set -uo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
executavel=$1
segundos=${2:-60}
nome=$(basename "$executavel")
alvo=${nome#fuzz_}
if [ ! -x "$executavel" ]; then
  echo "$alvo: não compilado ($executavel ausente; scripts/fuzz.sh compila os alvos com o clang)"
  exit 77
fi
trabalho=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-$alvo.XXXXXX")
mkdir -p "$trabalho/novos"
opcoes=(-max_total_time="$segundos" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$trabalho/")
[ -f "$raiz/fuzz/$alvo.dict" ] && opcoes+=(-dict="$raiz/fuzz/$alvo.dict")
"$executavel" "${opcoes[@]}" "$trabalho/novos" "$raiz/fuzz/corpus/$alvo" >"$trabalho/saida.txt" 2>&1
codigo=$?
execucoes=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$trabalho/saida.txt" | tail -1 |
            grep -o '[0-9]*$')
# A run stopped by a failure prints no statistics: its last progress line counts.
[ -z "$execucoes" ] && execucoes=$(grep -o '^#[0-9]*' "$trabalho/saida.txt" | tail -1 | tr -d '#')
falhas=$(find "$trabalho" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o \
         -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
# A sanitizer report ends the run before the final statistics: the failure still counts.
[ "$codigo" -ne 0 ] && [ "$falhas" -eq 0 ] && falhas=1
echo "$alvo: ${execucoes:-?} execuções, $falhas falhas"
if [ "$falhas" -ne 0 ]; then
  grep -E -m 20 'ERROR|SUMMARY|runtime error|Test unit written|terminate' "$trabalho/saida.txt"
  # The failing input also in the log (base64), for a run whose folder is gone.
  for entrada in "$trabalho"/crash-* "$trabalho"/leak-* "$trabalho"/timeout-* "$trabalho"/oom-*; do
    [ -f "$entrada" ] || continue
    echo "Entrada $(basename "$entrada") ($(stat -c %s "$entrada") bytes, base64):"
    head -c 4096 "$entrada" | base64 -w 100
  done
  echo "Saída e entrada que falhou guardadas em $trabalho"
  exit 1
fi
rm -rf "$trabalho"
