#!/usr/bin/env bash
# Installs the Debian packages the agent needs to build, test and run its demo.
# Idempotent: refreshes the package lists only when something is missing and
# says nothing when everything is already installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev
  qt6-base-dev qt6-base-dev-tools libqt6sql6-ibase
  firebird3.0-server firebird3.0-server-core firebird3.0-utils libfbclient2 firebird-dev
  libcurl4-openssl-dev ca-certificates curl
  nlohmann-json3-dev libcpp-httplib-dev libssl-dev openssl zlib1g-dev libbrotli-dev
  xvfb xauth
  clang-format
  help2man
  clang libclang-rt-dev
  lintian systemd desktop-file-utils  # the package test: lintian, systemd-analyze, desktop-file-validate
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Instalando pacotes: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
