#!/usr/bin/env bash
# End-to-end run of the installed program on a real (virtual) X display,
# driven by the keyboard alone: log in, create an archive, open it, save two
# vouchers, browse, search, export; then check the archive and the exported
# file byte by byte from outside the program.
#
#   tests/e2e/run_e2e.sh [BUILD_DIR]        (default: build/ or $VELMORA_BUILD_DIR)
#
# E2E_STORE=server keeps the archives on a PostgreSQL server the script
# starts privately (Velmora.cfg [Archivio] Connessione) and checks the
# server's rows instead of the archive file, and that no archive file appears.
# E2E_SHOTS=folder keeps a screenshot of every step there.
# E2E_KEEP=1 keeps the temporary program folder for a look afterwards.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-${VELMORA_BUILD_DIR:-$root/build}}"
build="$(cd "$build" && pwd)"
step_timeout=15
store="${E2E_STORE:-files}"
case "$store" in files|server) ;; *) echo "e2e FAILED: E2E_STORE is files or server, not $store" >&2; exit 1 ;; esac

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
pgdata=""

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
  if [ -n "$pgdata" ]; then
    as_postgres "$pgbin/pg_ctl" -D "$pgdata" -m immediate -w stop >/dev/null 2>&1 || true
  fi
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

# ---- The server store ---------------------------------------------------------
# The database server refuses to run as root: as root, it runs as postgres.
as_postgres() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
sql() { psql -X -q -h 127.0.0.1 -p "$pgport" -U velmora -d ditta -tA -v ON_ERROR_STOP=1 -c "$1"; }
start_postgres() {
  pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
  [ -n "$pgbin" ] && [ -x "$pgbin/initdb" ] && [ -x "$pgbin/pg_ctl" ] \
    || fail "PostgreSQL's server is not installed (Debian package postgresql)"
  command -v psql >/dev/null || fail "psql is not installed (Debian package postgresql-client)"
  chmod 711 "$work"
  mkdir -p "$work/pg"
  [ "$(id -u)" -ne 0 ] || chown postgres: "$work/pg"
  as_postgres "$pgbin/initdb" -D "$work/pg/data" -U velmora --auth=trust -E UTF8 --no-sync >"$work/initdb.log" 2>&1 \
    || { cat "$work/initdb.log" >&2; fail "initdb failed"; }
  pgdata="$work/pg/data"
  pgport=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  as_postgres "$pgbin/pg_ctl" -D "$pgdata" -l "$work/pg/server.log" -w -t 120 \
    -o "-p $pgport -k $work/pg -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null \
    || { cat "$work/pg/server.log" >&2; fail "the database server did not start"; }
  psql -X -q -h 127.0.0.1 -p "$pgport" -U velmora -d postgres -c "CREATE DATABASE ditta" || fail "CREATE DATABASE failed"
  printf '[Archivio]\r\nConnessione=host=127.0.0.1 port=%s dbname=ditta user=velmora\r\n' "$pgport" >"$program/Velmora.cfg"
  log "archives on the server 127.0.0.1:$pgport/ditta"
}
# On the server the records of "Mensa Nord" are read back into a file laid
# out as the archive file is, so that every check below reads the same bytes.
refresh_archive() {
  [ "$store" = server ] || return 0
  sql "SELECT encode(s.dati, 'hex') FROM velmora_schede s JOIN velmora_archivi a ON a.id = s.archivio
       WHERE a.nome = 'Mensa Nord' ORDER BY s.posizione" \
    | python3 -c 'import sys, binascii; sys.stdout.buffer.write(b"".join(binascii.unhexlify(l.strip()) for l in sys.stdin if l.strip()))' \
    >"$archive" || fail "the server's records could not be read"
}
archive_size_is() { refresh_archive; size_is "$archive" "$1"; }
no_archive_file() {
  local found
  found=$(find "$program" -maxdepth 1 -iname '*.eur' -printf '%f ')
  [ -z "$found" ] || fail "an archive file appeared in the program folder with the archives on the server: $found"
}

expect_bytes() {
  local got
  [ "$1" != "$archive" ] || refresh_archive
  got=$(bytes_at "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$5: bytes at $2 are $got, expected $4"
}

# ---- Start ------------------------------------------------------------------
log "program folder $program"
if [ "$store" = server ]; then
  archive="$work/server.eur"
  start_postgres
fi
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
if [ "$store" = server ]; then
  [ "$(sql "SELECT string_agg(nome, ',') FROM velmora_archivi")" = "Mensa Nord" ] \
    || fail "the server does not hold the new archive alone"
  no_archive_file
  archive_size_is 0 || fail "the new archive on the server is not empty"
  log "archive created on the server: no records"
else
  poll 5 "the new archive file" archive_size_is 0
  log "archive created: 0 bytes"
fi

# ---- Open it from the list ------------------------------------------------------
focus "$start"
keys Tab space                               # on to "Emissione buoni"
wait_window '^ Velmora - Emissione Buoni$'
list=$win
focus "$list"
keys space                                   # the list has the focus: pick its line
shot archive-list
if [ "$store" = server ]; then
  keys Tab Tab Tab Tab space                 # past the two moves and Annulla to "Apri archivio"
else
  keys Tab Tab space                         # past Annulla to "Apri archivio"
fi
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
poll 5 "the first record" archive_size_is 1055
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
poll 5 "the second record" archive_size_is 2110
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
archive_size_is 2110 || fail "saving a browsed record changed the archive size"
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
refresh_archive
if [ "$store" = server ]; then
  no_archive_file
fi
python3 "$here/check_files.py" archive "$archive" \
  "Mario Rossi|Via Roma 1|Milano|3331234567|1|TODAY|TODAY|Mario Rossi|7,50|Ristorante Da Gino|Non cumulabile|Primo buono|Sì" \
  "Giulia Bianchi|Corso Italia 22|Forlì|3479876543|2|TODAY|TODAY|Giulia Bianchi|10,00|Bar Centrale|Valido fino alla scadenza|Secondo buono|No" \
  || fail "the archive file is not as typed"
python3 "$here/check_files.py" export "$export_file" \
  "Mario Rossi" "Giulia Bianchi" "Forlì" "Città" "Sì" "7,50" "10,00" \
  || fail "the exported file is not as expected"
kill -0 "$app_pid" 2>/dev/null || fail "the program is no longer running at the end"
log "PASSED ($store) in ${SECONDS}s"
