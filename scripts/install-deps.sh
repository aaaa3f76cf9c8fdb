#!/usr/bin/env bash
# Installs the Debian 12 packages the program needs to build and run
# ("run"), and what the test suite needs on top ("test").
set -euo pipefail
what=${1:-run}
pkgs=(build-essential cmake ninja-build ccache pkg-config
      qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql qt6-qpa-plugins
      libsqlite3-dev libpq-dev libgl-dev libxlsxwriter-dev fonts-noto-cjk
      qt6-translations-l10n qt6-charts-dev libqt6opengl6-dev
      qt6-webengine-dev libqt6svg6)
if [ "$what" = test ]; then
  pkgs+=(postgresql postgresql-client poppler-utils)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=()
[ "$(id -u)" = 0 ] || SUDO=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
