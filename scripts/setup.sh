#!/usr/bin/env bash
# Installs what is missing, builds Velmora and lays out its program folder.
# Safe to run again: it never touches what a user made in the program folder.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELMORA_BUILD_DIR:-$root/build}"
program="${VELMORA_PROGRAM_DIR:-$root/dist/Velmora}"

packages=(cmake make g++ pkg-config qt6-base-dev qt6-svg-dev qt6-translations-l10n libgl-dev libcups2-dev
          libxlsxwriter-dev libzip-dev libqrencode-dev libpq-dev fonts-liberation fonts-dejavu-core fonts-dejavu-extra patchelf
          ${VELMORA_EXTRA_PACKAGES:-})
packages+=(qt6-charts-dev libqt6opengl6-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# VELMORA_CMAKE_OPTIONS: further configure options (scripts/test.sh passes
# -DVELMORA_WERROR=ON under CI).
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${VELMORA_CMAKE_OPTIONS:-} >/dev/null
# The program and what its folder needs; the tests are built by scripts/test.sh.
cmake --build "$build" -j"$(nproc)" --target velmora velmora_password_file velmora_guide

# The program folder: the executable with Qt, its plugins, translations and
# fonts, and the files the installation supplies (see cmake/ProgramFolder.cmake).
cmake --install "$build" --prefix "$program" >/dev/null
