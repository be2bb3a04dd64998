#!/usr/bin/env bash
# Packs this build folder with scripts/pacote.sh, unpacks the package into a scratch
# root and checks it as the machine that installs it would meet it.
# Arguments: source folder, build folder, project version.
set -euo pipefail
FONTE=$1
BUILD=$2
VERSAO=$3

PASTA=$(mktemp -d)
trap 'rm -rf "$PASTA"' EXIT
RAIZ="$PASTA/raiz"
FALHAS=0
falha() {
  echo "FALHA: $*"
  FALHAS=$((FALHAS + 1))
}

# --- the package, packed from what the build made ---
Pacote=$(SO_EMPACOTAR=1 BUILD_DIR="$BUILD" PACOTE_DIR="$PASTA/saida" \
  bash "$FONTE/scripts/pacote.sh" | tail -n 1)
[ "$(basename "$Pacote")" = "kelquorvanta_${VERSAO}_amd64.deb" ] ||
  { echo "FALHA: pacote inesperado: $Pacote"; exit 1; }
dpkg-deb -x "$Pacote" "$RAIZ"

# --- control fields ---
campo() { dpkg-deb -f "$Pacote" "$1"; }
[ "$(campo Package)" = kelquorvanta ] || falha "Package: $(campo Package)"
[ "$(campo Version)" = "$VERSAO" ] || falha "Version: $(campo Version), esperada $VERSAO"
[ "$(campo Architecture)" = amd64 ] || falha "Architecture: $(campo Architecture)"
Dependencias=$(campo Depends)
# What the executables link (found by dpkg-shlibdeps), what Qt loads by name, what
# postinst calls.
for Dep in libfbclient2 libqt6sql6-ibase libqt6widgets6 libqt6network6 libcurl4 \
  adduser; do
  grep -Eq "(^|, )$Dep( |,|$)" <<<"$Dependencias" || falha "Depends sem $Dep: $Dependencias"
done
# Lists are read whole before grep looks at them: with pipefail, a grep -q that stops at
# the first match would make its writer die of SIGPIPE and the check fail at random.
Controle=$(dpkg-deb --ctrl-tarfile "$Pacote" | tar -t)
for Script in postinst prerm postrm; do
  grep -qx "./$Script" <<<"$Controle" || falha "sem $Script"
done

# --- files: what must be there, and nothing outside the package's places ---
while read -r Tipo Caminho; do
  case $Tipo in
  x) [ -f "$RAIZ/$Caminho" ] && [ -x "$RAIZ/$Caminho" ] || falha "executável ausente: $Caminho" ;;
  f) [ -s "$RAIZ/$Caminho" ] || falha "arquivo ausente ou vazio: $Caminho" ;;
  esac
done <<'LISTA'
x usr/bin/kelquorvanta
x usr/bin/kelquorvanta-sconf
x usr/bin/quorvanta-sim
f usr/lib/systemd/system/kelquorvanta-agendado.service
f usr/share/applications/kelquorvanta.desktop
f usr/share/icons/hicolor/scalable/apps/kelquorvanta.svg
f usr/share/kelquorvanta/db/firebird/erp_schema.sql
f usr/share/kelquorvanta/db/firebird/concentrador_schema.sql
f usr/share/kelquorvanta/db/oracle/erp_schema.sql
f usr/share/man/man1/kelquorvanta.1.gz
f usr/share/man/man1/kelquorvanta-sconf.1.gz
f usr/share/man/man1/quorvanta-sim.1.gz
f usr/share/doc/kelquorvanta/copyright
f usr/share/doc/kelquorvanta/changelog.gz
LISTA
while read -r Caminho; do
  case $Caminho in
  ./usr/bin/kelquorvanta | ./usr/bin/kelquorvanta-sconf | ./usr/bin/quorvanta-sim) ;;
  ./usr/lib/systemd/system/kelquorvanta-agendado.service) ;;
  ./usr/share/applications/kelquorvanta.desktop) ;;
  ./usr/share/icons/hicolor/*/apps/kelquorvanta.*) ;;
  ./usr/share/kelquorvanta/db/*.sql | ./usr/share/man/man1/*.1.gz) ;;
  ./usr/share/doc/kelquorvanta/*) ;;
  *) falha "arquivo fora do lugar no pacote: $Caminho" ;;
  esac
done < <(dpkg-deb --fsys-tarfile "$Pacote" | tar -t | grep -v '/$')
Manual=$(zcat "$RAIZ/usr/share/man/man1/kelquorvanta.1.gz")
grep -q -- 'agendado' <<<"$Manual" ||
  falha "a página de manual não descreve --agendado"

# --- the unpacked programs run from the scratch root ---
export QT_QPA_PLATFORM=offscreen
export KELQUORVANTA_HOME="$PASTA/home" KELQUORVANTA_RUNTIME_DIR="$PASTA/run"
mkdir -p "$KELQUORVANTA_HOME" "$KELQUORVANTA_RUNTIME_DIR"
chmod 700 "$KELQUORVANTA_RUNTIME_DIR"
if Ajuda=$("$RAIZ/usr/bin/kelquorvanta" --help 2>&1); then
  grep -q -- '--agendado' <<<"$Ajuda" || falha "--help sem --agendado: $Ajuda"
else
  falha "kelquorvanta --help terminou com erro: $Ajuda"
fi
Versao=$("$RAIZ/usr/bin/kelquorvanta" --version 2>&1) || falha "kelquorvanta --version: $Versao"
grep -qF "$VERSAO" <<<"$Versao" || falha "--version ($Versao) não é a do pacote ($VERSAO)"
for Ferramenta in kelquorvanta-sconf quorvanta-sim; do
  Saida=$("$RAIZ/usr/bin/$Ferramenta" --help 2>&1) || falha "$Ferramenta --help: $Saida"
done

# --- lintian: no error ---
command -v lintian >/dev/null || { echo "FALHA: lintian ausente (bash scripts/install-deps.sh)"; exit 1; }
Lintian=$(lintian --tag-display-limit 0 "$Pacote" 2>&1) && CodLintian=0 || CodLintian=$?
echo "lintian:"
echo "$Lintian"
if grep -q '^E: ' <<<"$Lintian"; then
  falha "lintian relatou erros"
elif [ "$CodLintian" -ne 0 ]; then
  falha "lintian terminou com $CodLintian"
fi

# --- the unit under systemd-analyze, in the scratch root ---
Unidade=usr/lib/systemd/system/kelquorvanta-agendado.service
grep -qx 'ExecStart=/usr/bin/kelquorvanta --agendado' "$RAIZ/$Unidade" ||
  falha "ExecStart da unidade: $(grep ExecStart "$RAIZ/$Unidade")"
if command -v systemd-analyze >/dev/null && [ -d /lib/systemd/system ]; then
  # The root needs the system's targets the unit is ordered against; the executable
  # it names is looked for inside the root.
  mkdir -p "$RAIZ/lib/systemd"
  cp -a /lib/systemd/system "$RAIZ/lib/systemd/"
  verifica() { systemd-analyze verify --man=no --root="$RAIZ" "$RAIZ/$1" 2>&1; }
  if ! Saida=$(verifica "$Unidade") || [ -n "$Saida" ]; then
    falha "systemd-analyze verify: $Saida"
  fi
  # The same check must refuse a unit whose program is missing from the root, or it
  # proves nothing.
  Falsa=usr/lib/systemd/system/kelquorvanta-controle.service
  sed 's|^ExecStart=/usr/bin/kelquorvanta |ExecStart=/usr/bin/kelquorvanta-ausente |' \
    "$RAIZ/$Unidade" >"$RAIZ/$Falsa"
  if Saida=$(verifica "$Falsa") && [ -z "$Saida" ]; then
    falha "systemd-analyze aceitou uma unidade cujo programa não existe na raiz"
  fi
else
  echo "systemd-analyze ausente: a unidade não foi verificada"
fi

# --- the menu entry names what the package brings ---
Desktop="$RAIZ/usr/share/applications/kelquorvanta.desktop"
if command -v desktop-file-validate >/dev/null; then
  Saida=$(desktop-file-validate "$Desktop" 2>&1) || falha "desktop-file-validate: $Saida"
fi
Exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$Desktop")
[ -x "$RAIZ/usr/bin/$Exec" ] || falha "Exec=$Exec não está no pacote"
Icone=$(sed -n 's/^Icon=//p' "$Desktop")
compgen -G "$RAIZ/usr/share/icons/hicolor/*/apps/$Icone.*" >/dev/null ||
  falha "Icon=$Icone não está no pacote"

[ "$FALHAS" -eq 0 ] || { echo "$FALHAS verificação(ões) falharam"; exit 1; }
echo "pacote $(basename "$Pacote") verificado"
