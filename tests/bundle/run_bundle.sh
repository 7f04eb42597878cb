#!/usr/bin/env bash
# The installed program folder on a machine without Qt: lays out a fresh
# folder with `cmake --install`, then runs it with the host's Qt libraries,
# plugins and translations and its Liberation and DejaVu fonts hidden (empty
# folders and files mounted over them in a private mount namespace; needs
# root). Checks that
#   - ldd finds every Qt library of the executable, its libraries and plugins
#     in the folder, and nothing but host libraries outside it;
#   - the folder's files are stripped (the executable names its debug file
#     beside the build), it has no offscreen platform, it has LEGGIMI.txt and
#     the licence notices of its libraries;
#   - the program, under Xvfb, logs in, opens the
#     workstation, prints the voucher to a PDF file and asks with the Italian
#     "Sì" and "No" buttons, loading only the folder's Qt;
#   - a newer folder unpacked over the used one keeps the user's password,
#     archives, .ini files and everything else the program made there, and
#     the changed password still opens the program;
#   - on a minimal Debian 12 that has only a plain desktop's libraries
#     (tests/bundle/minimal_debian.sh), the folder starts and logs in, and
#     without one of its libraries it says why in Italian;
#   - the PDF embeds Liberation Sans and its text stands where the same print
#     from the build (host Qt, host fonts) puts it;
#   - the menu entry command writes a valid entry pointing at the folder.
# Prints the size of the packed folder.
#
#   tests/bundle/run_bundle.sh [BUILD_DIR]   (default: build/ or $VELMORA_BUILD_DIR)
#
# BUNDLE_KEEP=1 keeps the work folder (screenshots, PDFs, logs) afterwards.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
self="$here/$(basename "${BASH_SOURCE[0]}")"

qt_libdir=/usr/lib/x86_64-linux-gnu
hidden_folders=("$qt_libdir/qt6" /usr/share/qt6
                /usr/share/fonts/truetype/liberation /usr/share/fonts/truetype/dejavu)

# ---- ldd: Qt only from the folder, nothing else but the host's own outside it ----
# The host's own: C and C++ runtimes, X11/xcb, OpenGL, fontconfig, freetype,
# zlib, D-Bus, CUPS and what those load (ldd on a lone library of the folder
# shows freetype's libpng and systemd's zstd from the host; the running
# program has them from the folder, see the memory map check below).
host_regex='^(linux-vdso|ld-linux[^ ]*|lib(c|m|dl|pthread|rt|resolv|util|stdc\+\+|gcc_s|X[^ ]*|xcb[^ ]*|SM|ICE|GL[^ ]*|OpenGL|EGL|fontconfig|freetype|z|expat|png16|brotli[a-z]*|bz2|dbus-1|systemd|cap|gcrypt|gpg-error|lzma|lz4|zstd|bsd|md|uuid|cups|avahi-[a-z]*|gnutls|gssapi_krb5|krb5|k5crypto|krb5support|com_err|keyutils|nettle|hogweed|gmp|p11-kit|idn2|unistring|tasn1|ffi))\.so'
check_ldd() {
  local program=$1 file bad=""
  for file in "$program/velmora.bin" "$program"/lib/* "$program"/plugins/*/*; do
    bad+=$(ldd "$file" 2>&1 | FILE="$file" FOLDER="$program/" HOST="$host_regex" awk '
      /statically linked/ { next }
      /not found/ { print ENVIRON["FILE"] ": " $1 " not found"; next }
      { where = ($2 == "=>") ? $3 : $1 }
      index(where, ENVIRON["FOLDER"]) == 1 { next }
      { name = $1; sub(/.*\//, "", name) }
      name ~ /^libQt6/ { print ENVIRON["FILE"] ": " name " from " where; next }
      name !~ ENVIRON["HOST"] { print ENVIRON["FILE"] ": " name " from " where ", outside the folder" }')
    bad+=${bad:+$'\n'}
  done
  [ -z "$bad" ] || { printf 'bundle FAILED: ldd (%s):\n%s\n' "$2" "$bad" >&2; return 1; }
}
if [ "${1:-}" = "--ldd" ]; then
  check_ldd "$2" "$3"
  exit
fi

# ---- Inside the private mount namespace: hide the host's Qt, then run "$@" --
if [ "${1:-}" = "--hidden" ]; then
  shift
  for folder in "${hidden_folders[@]}"; do
    [ -d "$folder" ] && mount -t tmpfs -o size=1m,mode=755 empty "$folder"
  done
  empty="$qt_libdir/qt6/empty"     # on the tmpfs just mounted
  : >"$empty"
  for library in "$qt_libdir"/libQt6*.so*; do
    [ -f "$library" ] && [ ! -L "$library" ] && mount --bind "$empty" "$library"
  done
  exec "$@"
fi

build="${1:-${VELMORA_BUILD_DIR:-$root/build}}"
build="$(cd "$build" && pwd)"
step_timeout=30
log() { echo "bundle: $*"; }

[ "$(id -u)" -eq 0 ] || { echo "bundle FAILED: must run as root to mount over the host's Qt" >&2; exit 1; }
need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
command -v import >/dev/null || need+=(imagemagick)
command -v xauth >/dev/null || need+=(xauth)
command -v setxkbmap >/dev/null || need+=(x11-xkb-utils)
command -v pdffonts >/dev/null || need+=(poppler-utils)
command -v desktop-file-validate >/dev/null || need+=(desktop-file-utils)
command -v unshare >/dev/null || need+=(util-linux)
if [ ${#need[@]} -gt 0 ]; then
  log "installing ${need[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-bundle.XXXXXX")"
xvfb_pid=""
app_pid=""
cleanup() {
  local status=$?
  trap - EXIT INT TERM
  stop_program
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  if [ "${BUNDLE_KEEP:-0}" = 1 ]; then log "work folder kept in $work"; else rm -rf "$work"; fi
  exit "$status"
}
stop_program() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid" 2>/dev/null || true
    for _ in $(seq 30); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$app_pid" 2>/dev/null || true
  fi
  [ -n "$app_pid" ] && wait "$app_pid" 2>/dev/null || true
  app_pid=""
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

run=""
fail() {
  echo "bundle FAILED${run:+ ($run)}: $*" >&2
  if [ -n "$run" ] && [ -f "$work/$run/velmora.log" ]; then
    echo "bundle: the program's output:" >&2
    tail -n 30 "$work/$run/velmora.log" >&2
  fi
  [ -n "$run" ] && import -window root "$work/$run/failure.png" 2>/dev/null || true
  exit 1
}

# ---- The folder ----------------------------------------------------------------
program="$work/Velmora"
cmake --install "$build" --prefix "$program" >"$work/install.log" 2>&1 \
  || { cat "$work/install.log" >&2; fail "cmake --install did not lay out the folder"; }
for f in velmora velmora.bin qt.conf unins000.iniziale Guida.pdf velmora.desktop velmora.svg installa-menu.sh \
         LEGGIMI.txt lib/libQt6Core.so.6 lib/libxcb-icccm.so.4 lib/libxkbcommon-x11.so.0 lib/libOpenGL.so.0 \
         plugins/platforms/libqxcb.so \
         plugins/printsupport/libcupsprintersupport.so translations/qtbase_it.qm \
         fonts/LiberationSans-Bold.ttf fonts/DejaVuSans.ttf \
         lib/libpq.so.5 \
         licenze/libqt6core6.txt licenze/libqrencode4.txt licenze/libicu72.txt licenze/libssl3.txt licenze/libpq5.txt; do
  [ -f "$program/$f" ] || fail "the folder has no $f"
done
# An update must not bring what the user makes or changes.
[ ! -e "$program/unins000.dll" ] || fail "the folder carries a password file: an update would replace the user's"
[ ! -e "$program/plugins/platforms/libqoffscreen.so" ] || fail "the folder carries the offscreen platform"
grep -q 'glibc 2.35' "$program/LEGGIMI.txt" || fail "LEGGIMI.txt does not say the glibc the folder needs"
# Every library of the folder has the licence notice of its package.
for library in "$program"/lib/*; do
  name=$(basename "$library")
  owner=$(dpkg-query -S "*/$name" 2>/dev/null | head -n 1 | cut -d: -f1)
  [ -n "$owner" ] || fail "no Debian package owns $name"
  [ -s "$program/licenze/$owner.txt" ] || fail "licenze/ has no notice of $owner, which $name comes from"
done
# Stripped, the executable naming its debug information kept beside the build.
for file in "$program/velmora.bin" "$program"/lib/* "$program"/plugins/*/*; do
  ! readelf -S "$file" | grep -q '\.debug_' || fail "$file still has debug information"
done
debuglink=$(readelf --string-dump=.gnu_debuglink "$program/velmora.bin" 2>/dev/null | awk '/\]/ {print $3; exit}')
[ "$debuglink" = velmora.debug ] || fail "the executable does not name velmora.debug (it names '$debuglink')"
readelf -S "$build/velmora.debug" | grep -q '\.debug_info' || fail "$build/velmora.debug holds no debug information"
tar -C "$work" -czf "$work/packed.tar.gz" Velmora
log "folder $(du -sh "$program" | cut -f1), packed $(du -h "$work/packed.tar.gz" | cut -f1)"

check_ldd "$program" "host Qt present" || exit 1
unshare -m "$self" --hidden test ! -s "$qt_libdir/libQt6Core.so.6" \
  || fail "the host's Qt libraries are still there in the private mount namespace"
build_start=$(unshare -m "$self" --hidden "$build/velmora" 2>&1 || true)
grep -q 'libQt6[A-Za-z]*.so.6: file too short' <<<"$build_start" \
  || fail "the build's executable still loads the host's Qt in the private mount namespace"
unshare -m "$self" --hidden "$self" --ldd "$program" "host Qt hidden" || exit 1
log "ldd: every Qt library in the folder, with the host's Qt present and hidden"

# ---- Menu entry ------------------------------------------------------------------
XDG_DATA_HOME="$work/xdg" sh "$program/installa-menu.sh" >/dev/null || fail "installa-menu.sh failed"
entry="$work/xdg/applications/velmora.desktop"
desktop-file-validate "$entry" || fail "the menu entry is not a valid desktop entry"
grep -qx "Exec=\"$program/velmora\"" "$entry" || fail "the menu entry does not start $program/velmora"
grep -qx "Icon=$program/velmora.svg" "$entry" || fail "the menu entry's icon is not the folder's"
log "menu entry: $(grep '^Exec=' "$entry")"

# ---- Helpers for driving the program ----------------------------------------------------
# shellcheck source=../support/xdriver.sh
. "$root/tests/support/xdriver.sh"

# ---- The display -----------------------------------------------------------------------
start_xvfb 150 199 "$work/Xauthority" "$work/xvfb.log"
setxkbmap it || fail "setxkbmap it failed: accented letters need the Italian key map"

# One session: log in, create and open an archive, fill in a voucher, print it
# to a PDF file, then export, answering the confirmation with the keyboard
# mnemonic of its "Sì" button. $1 names the run, the rest starts the program
# inside its folder.
session() {
  run=$1
  shift
  local out="$work/$run" folder="$1"
  shift
  mkdir -p "$out/home" "$out/runtime"
  chmod 700 "$out/runtime"
  (
    cd "$folder"
    unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_PLUGIN_PATH
    # No print server: the dialog offers printing to a PDF file, named after
    # the document in $HOME.
    export QT_QPA_PLATFORM=xcb HOME="$out/home" XDG_RUNTIME_DIR="$out/runtime" CUPS_SERVER=/nonexistent
    exec "$@"
  ) >"$out/velmora.log" 2>&1 &
  app_pid=$!

  wait_window '^ Velmora - Autenticazione$'
  local login=$win
  focus "$login"
  type_text "pasto"
  keys Return
  wait_gone '^ Velmora - Autenticazione$' "$login"

  wait_window '^ Velmora$'
  local start=$win
  focus "$start"
  keys space
  wait_window '^ Velmora - Creazione nuovo archivio$'
  focus "$win"
  type_text "Mensa"
  keys Tab Tab space
  answer_box Informazione Return
  focus "$start"
  keys Tab space
  wait_window '^ Velmora - Emissione Buoni$'
  local list=$win
  focus "$list"
  keys space Tab Tab space
  wait_window '^ Velmora - Emissione Buoni$' "$list"
  local ws=$win
  wait_gone '^ Velmora - Emissione Buoni$' "$list"
  import -window root "$out/workstation.png"

  focus "$ws"
  keys ctrl+n
  type_text "Niccolò Ferré"; keys Return
  type_text "Via Giusti 7"; keys Return
  type_text "Forlì"; keys Return
  type_text "3331234567"; keys Return
  keys Return
  pick_today "$ws"; keys Return
  pick_today "$ws"; keys Return
  type_text "Niccolò Ferré"; keys Return
  type_text "8,5"; keys Return
  type_text "Trattoria Così"; keys Return
  type_text "Non cumulabile"; keys Return
  keys ctrl+s
  answer_box Informazione Return

  # Print: the voucher window, the no-printer notice, the print dialog.
  focus "$ws"
  keys ctrl+p
  wait_window '^ Stampa buono pasto$'
  local stampa=$win
  focus "$stampa"
  keys Tab space
  answer_box Informazione Return
  wait_window '^Stampa$'
  local dialog=$win
  import -window "$dialog" "$out/print-dialog.png"
  focus "$dialog"
  keys Return
  wait_gone '^Stampa$' "$dialog"
  wait_gone '^ Stampa buono pasto$' "$stampa"
  poll "$step_timeout" "the printed PDF file in $out/home" pdf_written "$out"
  log "printed $(basename "$pdf")"

  # Export asks twice; the first box is answered by the "Sì" button's mnemonic.
  focus "$ws"
  keys Tab ctrl+e                     # off the notes field, which keeps Ctrl+E
  wait_window '^ Esporta archivio buoni pasto in Excel$'
  local expw=$win
  focus "$expw"
  keys space
  wait_window '^Conferma$'
  local box=$win
  focus "$box"
  import -window "$box" "$out/conferma.png"
  keys alt+y
  sleep 1
  visible '^Conferma$' | grep -qx "$box" || fail "alt+y answered the confirmation: its buttons are not Italian"
  keys alt+s
  wait_gone '^Conferma$' "$box"
  answer_box Conferma alt+n "$box"
  poll 5 "the exported file" test -s "$folder/Buoni_Pasto.xls"
  log "export confirmed with the Sì button's mnemonic"

  # Every library and plugin the program loaded.
  grep -oE '/[^ ]*\.so[^ /]*$' "/proc/$app_pid/maps" | sort -u >"$out/mapped.txt"
  stop_program
}
pick_today() {
  keys d
  wait_window '^ Importazione data$'
  local picker=$win
  focus "$picker"
  keys Return
  wait_gone '^ Importazione data$' "$picker"
  focus "$1"
}
pdf=""
pdf_written() {
  pdf=$(find "$1/home" -maxdepth 1 -name '*.pdf' -size +1k | head -n 1)
  [ -n "$pdf" ] && sleep 0.5 && [ "$(stat -c %s "$pdf")" -gt 0 ]
}

# ---- The same session from the build, then from the folder with the host's Qt hidden --
reference="$work/reference-folder"
mkdir -p "$reference"
install -m 755 "$build/velmora" "$reference/velmora"
cp "$build/unins000.dll" "$reference/unins000.dll"
session reference "$reference" ./velmora
reference_pdf=$pdf
session folder "$program" unshare -m "$self" --hidden ./velmora
folder_pdf=$pdf
run=""

# ---- What the folder's run loaded and printed -----------------------------------------------
grep -q "^$program/lib/libQt6Core.so.6$" "$work/folder/mapped.txt" \
  || fail "the folder's Qt is not in the running program's memory map"
grep -q "^$program/plugins/platforms/libqxcb.so$" "$work/folder/mapped.txt" \
  || fail "the program did not load the folder's xcb platform"
outside=$(grep -v "^$program/" "$work/folder/mapped.txt" | while read -r file; do
  name=$(basename "$file")
  [[ "$name" != libQt6* && "$file" != */plugins/* && "$name" =~ $host_regex ]] || echo "$file"
done)
[ -z "$outside" ] || fail "the program loaded these from outside the folder:"$'\n'"$outside"
log "memory map: Qt, its plugins and their libraries from the folder, only the host's own outside"

pdffonts "$folder_pdf" >"$work/folder/fonts.txt"
pdffonts "$reference_pdf" >"$work/reference/fonts.txt"
grep -q 'LiberationSans-Bold' "$work/folder/fonts.txt" \
  || { cat "$work/folder/fonts.txt" >&2; fail "the printed voucher does not embed Liberation Sans Bold"; }
awk 'NR > 2 && $(NF-4) != "yes" {exit 1}' "$work/folder/fonts.txt" \
  || { cat "$work/folder/fonts.txt" >&2; fail "a font of the printed voucher is not embedded"; }
diff <(awk 'NR > 2 {sub(/^[A-Z]{6}\+/, "", $1); print $1}' "$work/reference/fonts.txt" | sort) \
     <(awk 'NR > 2 {sub(/^[A-Z]{6}\+/, "", $1); print $1}' "$work/folder/fonts.txt" | sort) \
  || fail "the printed voucher's fonts differ from the build's"

pdftotext -bbox "$reference_pdf" "$work/reference/words.html"
pdftotext -bbox "$folder_pdf" "$work/folder/words.html"
grep -c '<word ' "$work/folder/words.html" | grep -qv '^0$' || fail "the printed voucher has no text"
grep -q '>Niccolò</word>' "$work/folder/words.html" || fail "the printed voucher lacks the employee's name"
# Each session picks today's date for the voucher: a run across midnight
# prints two different days in the same places.
words() { grep '<word ' "$1" | sed -E 's#[0-9]{2}/[0-9]{2}/[0-9]{4}#dd/mm/yyyy#g'; }
diff <(words "$work/reference/words.html") <(words "$work/folder/words.html") \
  || fail "words of the printed voucher stand elsewhere than in the build's print"
log "PDF: fonts $(awk 'NR > 2 {printf "%s ", $1}' "$work/folder/fonts.txt")embedded, $(grep -c '<word ' "$work/folder/words.html") words where the build puts them"

compare -metric AE "$work/reference/conferma.png" "$work/folder/conferma.png" null: 2>"$work/conferma-diff.txt" \
  || fail "the confirmation box differs from the build's by $(cat "$work/conferma-diff.txt") pixels"
log "confirmation box identical to the build's"

# ---- An update unpacked over the used folder ------------------------------------------
# The user changed the password; the folder holds their archive, .ini files
# and the export. A newer folder, packed as scripts/pack.sh packs it and
# unpacked over this one, leaves every one of them as it was.
"$build/tools/make_password_file" "$program/unins000.dll" CAMBIATA \
  || fail "make_password_file could not write a changed password"
shipped=$(tar -tzf "$work/packed.tar.gz" | sed 's#^Velmora/##')
user_files() {
  (cd "$program" && find . -type f | sed 's#^\./##' | sort | while read -r f; do
     grep -qxF "$f" <<<"$shipped" || sha256sum "$f"
   done)
}
# An archive's settings, as the user keeps them beside it.
printf '[Valori]\r\nImporto=8,50\r\n' >"$program/Mensa.ini"
user_files >"$work/user-files-before.txt"
for kept in unins000.dll Mensa.eur Mensa.ini Buoni_Pasto.xls; do
  grep -q " $kept\$" "$work/user-files-before.txt" || fail "the used folder has no $kept"
done
tar -C "$work" -xzf "$work/packed.tar.gz"
user_files >"$work/user-files-after.txt"
diff "$work/user-files-before.txt" "$work/user-files-after.txt" \
  || fail "unpacking a newer folder over the used one changed the user's files"
login_only() {
  run=$1
  local out="$work/$run" password=$2
  mkdir -p "$out/home" "$out/runtime"
  chmod 700 "$out/runtime"
  (
    cd "$program"
    export QT_QPA_PLATFORM=xcb HOME="$out/home" XDG_RUNTIME_DIR="$out/runtime" CUPS_SERVER=/nonexistent
    exec unshare -m "$self" --hidden ./velmora
  ) >"$out/velmora.log" 2>&1 &
  app_pid=$!
  wait_window '^ Velmora - Autenticazione$'
  focus "$win"
  type_text "$password"
  keys Return
  wait_window '^ Velmora$'
  import -window root "$out/logged-in.png"
  stop_program
  run=""
}
login_only update CAMBIATA
log "update: $(wc -l <"$work/user-files-after.txt") files of the user kept, the changed password still opens the program"

# ---- A minimal Debian 12 with a plain desktop's libraries ---------------------------------
# The program runs chrooted into it (through an overlay, so the cached system
# stays clean) on an Xvfb of its own; the display's abstract socket lets this
# script watch and drive its windows from outside.
system=$(bash "$here/minimal_debian.sh") || fail "the minimal Debian 12 system could not be made"
for package in libxcb-icccm4 libxcb-image0 libxcb-keysyms1 libxcb-render-util0 libxkbcommon-x11-0 libopengl0; do
  ! chroot "$system" dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' \
    || fail "the minimal system has $package: it would not show what the folder lacks"
done
for n in $(seq 200 249); do
  grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix || break
done
minimal="$work/minimal"
mkdir -p "$minimal/upper/root" "$minimal/upper/opt" "$minimal/work" "$minimal/merged"
cp -a "$program" "$minimal/upper/opt/Velmora"
# A fresh installation there: the program makes its password file at the first start.
rm -f "$minimal/upper/opt/Velmora/unins000.dll"
cp -a "$program" "$minimal/upper/opt/Incompleta"
rm "$minimal/upper/opt/Incompleta/lib/libxcb-icccm.so.4"
xauth -q -f "$minimal/upper/root/Xauthority" add ":$n" MIT-MAGIC-COOKIE-1 "$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')"
cat >"$minimal/upper/root/prova.sh" <<EOF
#!/bin/sh
Xvfb :$n -screen 0 1366x768x24 -auth /root/Xauthority -nolisten tcp -noreset >/root/xvfb.log 2>&1 &
xvfb=\$!
for i in \$(seq 100); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
# The test command runs the suite offscreen; here the program draws on the X server.
unset QT_QPA_PLATFORM
export DISPLAY=:$n XAUTHORITY=/root/Xauthority HOME=/root
(cd /opt/Incompleta && ./velmora) >/root/incompleta.log 2>&1
echo \$? >/root/incompleta.rc
(cd /opt/Velmora && DISPLAY=:9999 ./velmora) >/root/noscreen.log 2>&1
echo \$? >/root/noscreen.rc
(cd /opt/Velmora && ./velmora) >/root/velmora.log 2>&1
echo \$? >/root/velmora.rc
kill \$xvfb
EOF
chmod +x "$minimal/upper/root/prova.sh"
unshare -m sh -c '
  set -e
  mount -t overlay overlay -o "lowerdir=$1,upperdir=$2/upper,workdir=$2/work" "$2/merged"
  mount -t proc proc "$2/merged/proc"
  mount --rbind /dev "$2/merged/dev"
  mount -t tmpfs tmpfs "$2/merged/tmp"
  exec chroot "$2/merged" /root/prova.sh' sh "$system" "$minimal" >"$minimal/chroot.log" 2>&1 &
chroot_pid=$!
export DISPLAY=":$n" XAUTHORITY="$minimal/upper/root/Xauthority"
run=minimal
mkdir -p "$work/minimal"
ended() { [ -f "$minimal/upper/root/$1.rc" ]; }
poll "$step_timeout" "the folder without libxcb-icccm to end" ended incompleta
[ "$(cat "$minimal/upper/root/incompleta.rc")" != 0 ] || fail "the folder without libxcb-icccm did not fail"
grep -q '^Velmora non può partire: mancano queste librerie di sistema: libxcb-icccm.so.4\.' "$minimal/upper/root/incompleta.log" \
  || { cat "$minimal/upper/root/incompleta.log" >&2; fail "a missing library is not said in Italian"; }
poll "$step_timeout" "the folder without a screen to end" ended noscreen
[ "$(cat "$minimal/upper/root/noscreen.rc")" = 3 ] || fail "without a screen the program did not end with its own start failure"
grep -q '^Velmora non può partire: impossibile usare lo schermo grafico' "$minimal/upper/root/noscreen.log" \
  || { cat "$minimal/upper/root/noscreen.log" >&2; fail "Qt's start failure is not said in Italian"; }
# The first start in a system that has never run a Qt program (fontconfig's
# caches made afresh, inside an overlay) is slow on a loaded machine.
step_timeout=120
wait_window '^ Velmora - Autenticazione$'
import -window root "$minimal/login.png"
focus "$win"
type_text "pasto"
keys Return
wait_window '^ Velmora$'
import -window root "$minimal/logged-in.png"
app_pid=$(xdotool getwindowpid "$win") || fail "the program's window has no process id"
stop_program
poll "$step_timeout" "the program inside the minimal system to end" ended velmora
wait "$chroot_pid" || true
run=""
log "minimal Debian 12: the folder starts, logs in and ends; without a library it says: $(grep -m1 '^Velmora non' "$minimal/upper/root/incompleta.log")"

log "PASSED in ${SECONDS}s"
