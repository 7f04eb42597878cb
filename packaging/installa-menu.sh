#!/bin/sh
# Adds Velmora to the desktop's menu for the current user, pointing at this
# program folder (run it again after moving the folder).
#   ./installa-menu.sh            adds or updates the menu entry
#   ./installa-menu.sh --rimuovi  removes it
set -eu
folder=$(cd "$(dirname "$0")" && pwd)
applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
entry="$applications/velmora.desktop"

if [ "${1:-}" = "--rimuovi" ]; then
  rm -f "$entry"
  echo "Voce di menu rimossa: $entry"
  exit 0
fi

# Values follow the desktop entry syntax: a backslash is written twice, and
# inside Exec's double quotes ", `, $ and \ take a backslash first and % is
# written twice.
plain() { printf '%s' "$1" | sed 's/\\/\\\\/g'; }
quoted() { plain "$(printf '%s' "$1" | sed -e 's/[\\"`$]/\\&/g' -e 's/%/%%/g')"; }
mkdir -p "$applications"
while IFS= read -r line; do
  case $line in
    Exec=*) printf 'Exec="%s"\n' "$(quoted "$folder/velmora")" ;;
    Icon=*) printf 'Icon=%s\nPath=%s\n' "$(plain "$folder/velmora.svg")" "$(plain "$folder")" ;;
    *) printf '%s\n' "$line" ;;
  esac
done < "$folder/velmora.desktop" > "$entry.tmp"
mv "$entry.tmp" "$entry"
command -v update-desktop-database >/dev/null 2>&1 && update-desktop-database -q "$applications" || true
echo "Voce di menu installata: $entry"
