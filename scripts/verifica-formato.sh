#!/usr/bin/env bash
# Fails when a C++ file of the project is not formatted with its .clang-format,
# naming the files; run by CTest (label formato) and by hand before a commit.
# Fix with: clang-format -i <file>...
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format não está instalado (scripts/install-deps.sh)" >&2; exit 1; }
mapfile -t arquivos < <(find src tests tools bench fuzz -name '*.cpp' -o -name '*.h' | sort)
fora=()
for f in "${arquivos[@]}"; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || fora+=("$f")
done
if [ ${#fora[@]} -gt 0 ]; then
  echo "Arquivos fora do formato do projeto (clang-format -i para corrigir):" >&2
  printf '  %s\n' "${fora[@]}" >&2
  exit 1
fi
echo "${#arquivos[@]} arquivos no formato do projeto."
