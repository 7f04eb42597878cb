#!/bin/sh
# Starts Velmora from its folder. Before the program itself, checks what the
# system must supply (glibc 2.35 or newer, the libraries every desktop has),
# so that a system lacking them gets the reason in Italian instead of the
# loader's or Qt's English words.
dir=$(dirname "$(readlink -f "$0")")
program="$dir/velmora.bin"

say() {
  printf '%s\n' "$1" >&2
  # On the desktop, where nobody reads the terminal: the first window tool there is.
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    if command -v zenity >/dev/null 2>&1; then
      zenity --error --title="Velmora" --text="$1" 2>/dev/null
    elif command -v kdialog >/dev/null 2>&1; then
      kdialog --title "Velmora" --error "$1" 2>/dev/null
    elif command -v xmessage >/dev/null 2>&1; then
      xmessage -center "$1" 2>/dev/null
    elif command -v notify-send >/dev/null 2>&1; then
      notify-send "Velmora" "$1" 2>/dev/null
    fi
  fi
}

glibc=$(getconf GNU_LIBC_VERSION 2>/dev/null | awk '{print $2}')
case "$glibc" in
  2.[0-9]|2.[0-2][0-9]|2.3[0-4]|2.[0-9].*|2.[0-2][0-9].*|2.3[0-4].*)
    say "Velmora non può partire: il sistema ha la libreria C glibc $glibc, ne serve la 2.35 o successiva (Debian 12, Ubuntu 22.04 o versioni successive)."
    exit 1 ;;
esac

# What the loader would not find, for the program and its screen plugin.
missing=$(ldd "$program" "$dir/plugins/platforms/libqxcb.so" 2>/dev/null | awk '/not found/ {print $1}' | sort -u | tr '\n' ' ')
if [ -n "$missing" ]; then
  say "Velmora non può partire: mancano queste librerie di sistema: ${missing% }. Installarle con il gestore dei pacchetti della distribuzione (vedere LEGGIMI.txt nella cartella del programma)."
  exit 1
fi

exec "$program" "$@"
