#!/usr/bin/env bash
# Sets up Velmora (see setup.sh) and starts it in its program folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="${VELMORA_PROGRAM_DIR:-$root/dist/Velmora}"
"$root/scripts/setup.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Velmora: no graphical display is available (DISPLAY is not set); the program is built in $program."
  exit 1
fi
cd "$program"
exec ./velmora
