#!/usr/bin/env bash
# End-to-end run of the installed program on a real (virtual) X display,
# driven by the keyboard alone: log in, create an archive, open it, save two
# vouchers, browse, search, export; then check the archive and the exported
# file byte by byte from outside the program.
#
#   tests/e2e/run_e2e.sh [BUILD_DIR]        (default: build/ or $VELMORA_BUILD_DIR)
#
# E2E_SHOTS=folder keeps a screenshot of every step there.
# E2E_KEEP=1 keeps the temporary program folder for a look afterwards.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-${VELMORA_BUILD_DIR:-$root/build}}"
build="$(cd "$build" && pwd)"
step_timeout=15

log() { echo "e2e: $*"; }

# ---- Tools ------------------------------------------------------------------
need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
command -v import >/dev/null || need+=(imagemagick)
command -v xauth >/dev/null || need+=(xauth)
command -v python3 >/dev/null || need+=(python3)
if [ ${#need[@]} -gt 0 ]; then
  log "installing ${need[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

for f in velmora unins000.dll; do
  [ -f "$build/$f" ] || { echo "e2e FAILED: $build/$f is missing; build the program first" >&2; exit 1; }
done

# ---- A fresh program folder and display ------------------------------------
work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-e2e.XXXXXX")"
program="$work/Velmora"
mkdir -p "$program" "$work/runtime"
chmod 700 "$work/runtime"
install -m 755 "$build/velmora" "$program/velmora"
cp "$build/unins000.dll" "$program/unins000.dll"
archive="$program/Mensa Nord.eur"
export_file="$program/Buoni_Pasto.xls"

xvfb_pid=""
app_pid=""
shots="${E2E_SHOTS:-}"
cleanup() {
  local status=$?
  trap - EXIT INT TERM
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid" 2>/dev/null || true
    for _ in $(seq 30); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$app_pid" 2>/dev/null || true
  fi
  [ -n "$app_pid" ] && wait "$app_pid" 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  if [ "${E2E_KEEP:-0}" = 1 ]; then
    log "program folder kept in $program"
  else
    rm -rf "$work"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
  echo "e2e FAILED: $*" >&2
  if [ -n "$app_pid" ] && ! kill -0 "$app_pid" 2>/dev/null; then
    echo "e2e: the program is no longer running; its output:" >&2
    cat "$work/velmora.log" >&2 || true
  fi
  shot failure
  exit 1
}

# shellcheck source=../support/xdriver.sh
. "$root/tests/support/xdriver.sh"

bytes_at() { od -An -tx1 -j "$2" -N "$3" "$1" | tr -d ' \n'; }
expect_bytes() {
  local got
  got=$(bytes_at "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$5: bytes at $2 are $got, expected $4"
}

# ---- Start ------------------------------------------------------------------
log "program folder $program"
start_xvfb 90 140 "$work/Xauthority" "$work/xvfb.log"
display=$DISPLAY
log "Xvfb on $display, 1366x768"
# An Italian keyboard has a key for every letter typed here, so xdotool need
# not remap keys on the fly for accented letters (which can lose them).
setxkbmap it 2>/dev/null || log "setxkbmap failed: accented letters are typed by remapping keys"
xdotool mousemove 0 0

(
  cd "$program"
  unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
  export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime"
  exec ./velmora
) >"$work/velmora.log" 2>&1 &
app_pid=$!

# ---- Login ------------------------------------------------------------------
wait_window '^ Velmora - Autenticazione$'
login=$win
shot login
focus "$login"
type_text "pasto"
keys Return
wait_gone '^ Velmora - Autenticazione$' "$login"

# ---- Create the archive -------------------------------------------------------
wait_window '^ Velmora$'
start=$win
shot start
focus "$start"
keys space                                   # "Creazione archivi" has the focus
wait_window '^ Velmora - Creazione nuovo archivio$'
crea=$win
focus "$crea"
type_text "Mensa Nord"
keys Tab Tab                                 # past Annulla to "Applica e chiudi"
shot create-archive
keys space
answer_box Informazione Return
wait_window '^ Velmora$'
poll 5 "the new archive file" size_is "$archive" 0
log "archive created: 0 bytes"

# ---- Open it from the list ------------------------------------------------------
focus "$start"
keys Tab space                               # on to "Emissione buoni"
wait_window '^ Velmora - Emissione Buoni$'
list=$win
focus "$list"
keys space                                   # the list has the focus: pick its line
shot archive-list
keys Tab Tab space                           # past Annulla to "Apri archivio"
wait_window '^ Velmora - Emissione Buoni$' "$list"
ws=$win
wait_gone '^ Velmora - Emissione Buoni$' "$list"
shot workstation

# ---- First voucher -----------------------------------------------------------
focus "$ws"
keys ctrl+n                                  # number 1, focus on the employee
type_text "Mario Rossi"; keys Return
type_text "Via Roma 1"; keys Return
type_text "Milano"; keys Return
type_text "3331234567"; keys Return
keys Return                                  # number stays as proposed
pick_today; keys Return
pick_today; keys Return
type_text "Mario Rossi"; keys Return
type_text "7,5"; keys Return                 # leaves as 7,50
type_text "Ristorante Da Gino"; keys Return
type_text "Non cumulabile"; keys Return
type_text "Primo buono"
shot voucher-1
keys ctrl+s
answer_box Informazione Return
poll 5 "the first record" size_is "$archive" 1055
expect_bytes "$archive" 0 12 "0b4d6172696f20526f737369" "record 1 employee"
expect_bytes "$archive" 1052 3 "024e6f" "record 1 not cashed"
log "voucher 1 saved"

# ---- Second voucher, cashed -----------------------------------------------------
focus "$ws"
keys ctrl+n                                  # number 2; dates, value, place kept
type_text "Giulia Bianchi"; keys Return
type_text "Corso Italia 22"; keys Return
type_text "Forlì"; keys Return
type_text "3479876543"; keys Return
keys Return Return Return                    # number, both dates as they are
type_text "Giulia Bianchi"; keys Return
keys ctrl+a; type_text "10"; keys Return    # leaves as 10,00
keys ctrl+a; type_text "Bar Centrale"; keys Return
keys ctrl+a; type_text "Valido fino alla scadenza"; keys Return
type_text "Secondo buono"
keys Tab space                               # tick "Incassato"
shot voucher-2
keys ctrl+s
answer_box Informazione Return
poll 5 "the second record" size_is "$archive" 2110
expect_bytes "$archive" 1055 15 "0e4769756c6961204269616e636869" "record 2 employee"
expect_bytes "$archive" $((1055 + 1052)) 3 "0253ec" "record 2 cashed"
log "voucher 2 saved"

# ---- Browse: first, next, previous; tick the first voucher and save it ---------
focus "$ws"
keys ctrl+Prior Next Prior
shot browse-record-1
keys space                                   # the focus is still on "Incassato"
keys ctrl+s
answer_box Informazione Return
expect_bytes "$archive" 1052 3 "0253ec" "record 1 cashed after browsing back to it"
size_is "$archive" 2110 || fail "saving a browsed record changed the archive size"
log "browsed back to voucher 1 and saved it"

# ---- Search: find the second voucher, recall it, clear its tick -------------------
focus "$ws"
keys ctrl+f
wait_window '^ Trova buoni pasto in archivio$'
trova=$win
focus "$trova"
type_text "bianchi"                          # the employee filter has the focus
shot search-filters
keys shift+Tab space                         # back round to "Cerca"
type_text "Bianchi"; keys Return Return      # find box, then "Trova"
shot search-results
keys Tab Return                              # the list: Enter recalls the line
wait_gone '^ Trova buoni pasto in archivio$' "$trova"
focus "$ws"
shot recalled
keys space                                   # clear "Incassato"
keys ctrl+s
answer_box Informazione Return
expect_bytes "$archive" $((1055 + 1052)) 3 "024e6f" "record 2 not cashed after the recall"
log "searched, recalled and saved voucher 2"

# ---- Export --------------------------------------------------------------------
focus "$ws"
keys ctrl+e
wait_window '^ Esporta archivio buoni pasto in Excel$'
expw=$win
focus "$expw"
shot export
keys space                                   # the export picture has the focus
answer_box Conferma Return                   # yes, export now
first_question=$last_box
answer_box Conferma Escape "$first_question" # no, do not open the file
poll 5 "the exported file" test -s "$export_file"
focus "$expw"
keys Tab Tab space                           # past help to the exit door
wait_gone '^ Esporta archivio buoni pasto in Excel$' "$expw"
shot after-export
log "exported"

# ---- Files, from outside the program ------------------------------------------------
python3 "$here/check_files.py" archive "$archive" \
  "Mario Rossi|Via Roma 1|Milano|3331234567|1|TODAY|TODAY|Mario Rossi|7,50|Ristorante Da Gino|Non cumulabile|Primo buono|Sì" \
  "Giulia Bianchi|Corso Italia 22|Forlì|3479876543|2|TODAY|TODAY|Giulia Bianchi|10,00|Bar Centrale|Valido fino alla scadenza|Secondo buono|No" \
  || fail "the archive file is not as typed"
python3 "$here/check_files.py" export "$export_file" \
  "Mario Rossi" "Giulia Bianchi" "Forlì" "Città" "Sì" "7,50" "10,00" \
  || fail "the exported file is not as expected"
kill -0 "$app_pid" 2>/dev/null || fail "the program is no longer running at the end"
log "PASSED in ${SECONDS}s"
