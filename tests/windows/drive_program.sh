# velmora.exe under Wine on a virtual X display, driven by the keyboard as
# tests/e2e/run_e2e.sh drives the Linux program: log in, create an archive,
# save two vouchers, export; then the archive and the exported file are
# checked from outside with the same checker. Sourced by run_wine.sh (which
# defines fail, log, root, work, WINEPREFIX, app_pid, has sourced xdriver.sh
# and started Xvfb).
# WINE_SHOTS=folder keeps a screenshot of every step.
shots="${WINE_SHOTS:-}"

# A fresh copy of the program folder on Wine's C: drive, under a name with
# an accented letter.
program="$WINEPREFIX/drive_c/Velmora Città"
cp -r "$root/dist/Velmora-windows" "$program"
archive="$program/Mensa Nord.eur"
export_file="$program/Buoni_Pasto.xls"
workbook_file="$program/Buoni_Pasto.xlsx"

setxkbmap it 2>/dev/null || log "setxkbmap failed: accented letters are typed by remapping keys"
xdotool mousemove 0 0
# The program's own folder only: no WINEPATH to the cache's Qt.
(
  cd "$program"
  unset WINEPATH
  exec wine ./velmora.exe
) >"$work/velmora.log" 2>&1 &
app_pid=$!

# ---- Login and a new archive --------------------------------------------------
wait_window '^ Velmora - Autenticazione$'
login=$win
shot login
focus "$login"
type_text "pasto"
keys Return
wait_gone '^ Velmora - Autenticazione$' "$login"
wait_window '^ Velmora$'
start=$win
shot start
focus "$start"
keys space                                   # "Creazione archivi" has the focus
wait_window '^ Velmora - Creazione nuovo archivio$'
crea=$win
focus "$crea"
type_text "Mensa Nord"
keys Tab Tab
shot create-archive
keys space
answer_box Informazione Return
wait_window '^ Velmora$'
poll 10 "the new archive file" size_is "$archive" 0
log "program: archive created"

# ---- Open it and save two vouchers -----------------------------------------------
focus "$start"
keys Tab space
wait_window '^ Velmora - Emissione Buoni$'
list=$win
focus "$list"
keys space
shot archive-list
keys Tab Tab space
wait_window '^ Velmora - Emissione Buoni$' "$list"
ws=$win
wait_gone '^ Velmora - Emissione Buoni$' "$list"
shot workstation
focus "$ws"
keys ctrl+n
type_text "Mario Rossi"; keys Return
type_text "Via Roma 1"; keys Return
type_text "Milano"; keys Return
type_text "3331234567"; keys Return
keys Return
pick_today; keys Return
pick_today; keys Return
type_text "Mario Rossi"; keys Return
type_text "7,5"; keys Return
type_text "Ristorante Da Gino"; keys Return
type_text "Non cumulabile"; keys Return
type_text "Primo buono"
shot voucher-1
keys ctrl+s
answer_box Informazione Return
poll 10 "the first record" size_is "$archive" 1055
focus "$ws"
keys ctrl+n
type_text "Giulia Bianchi"; keys Return
type_text "Corso Italia 22"; keys Return
type_text "Forlì"; keys Return
type_text "3479876543"; keys Return
keys Return Return Return
type_text "Giulia Bianchi"; keys Return
keys ctrl+a; type_text "10"; keys Return
keys ctrl+a; type_text "Bar Centrale"; keys Return
keys ctrl+a; type_text "Valido fino alla scadenza"; keys Return
type_text "Secondo buono"
keys Tab space                               # tick "Incassato"
shot voucher-2
keys ctrl+s
answer_box Informazione Return
poll 10 "the second record" size_is "$archive" 2110
log "program: two vouchers saved"

# ---- Browse back to the first voucher, tick it and save it ----------------------
focus "$ws"
keys ctrl+Prior Next Prior
shot browse-record-1
keys space                                   # the focus is still on "Incassato"
keys ctrl+s
answer_box Informazione Return
size_is "$archive" 2110 || fail "saving a browsed record changed the archive size"
log "program: browsed back to voucher 1 and saved it"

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
log "program: searched, recalled and saved voucher 2"

# ---- Export ------------------------------------------------------------------------
focus "$ws"
keys ctrl+e
wait_window '^ Esporta archivio buoni pasto in Excel$'
expw=$win
focus "$expw"
shot export
keys space
answer_box Conferma Return
first_question=$last_box
answer_box Conferma Escape "$first_question"
poll 10 "the exported file" test -s "$export_file"
# Then the same export as a workbook: the format's list comes after the exit door.
focus "$expw"
keys Tab Tab Tab Down                        # Buoni_Pasto.xlsx (Excel 2007 e successivi)
shot export-xlsx
keys shift+Tab shift+Tab shift+Tab space     # back to the export picture
answer_box Conferma Return "$first_question"
second_question=$last_box
answer_box Conferma Escape "$first_question $second_question"
poll 10 "the exported workbook" test -s "$workbook_file"
[ -z "$shots" ] || cp "$export_file" "$workbook_file" "$shots/"
focus "$expw"
keys Tab Tab space                           # past help to the exit door
wait_gone '^ Esporta archivio buoni pasto in Excel$' "$expw"
log "program: exported as .xls and .xlsx"

# ---- Print the voucher to a PDF file: no printer, so a file is named ------------------
pdf_file="$HOME/Buono Pasto.pdf"                 # Wine's Documents folder is $HOME
focus "$ws"
keys ctrl+p
wait_window '^ Stampa buono pasto$'
stampa=$win
focus "$stampa"
keys Tab space
answer_box Informazione Return               # no printer: the file is named next
wait_window '^Salva come file PDF$'
saving=$win
shot save-pdf
focus "$saving"
keys Return                                  # the name proposed, in Documents
wait_gone '^Salva come file PDF$' "$saving"
wait_gone '^ Stampa buono pasto$' "$stampa"
poll 30 "the printed PDF file $pdf_file" test -s "$pdf_file"
[ -z "$shots" ] || cp "$pdf_file" "$shots/"
pdf_text=$(pdftotext -layout "$pdf_file" - 2>/dev/null) || fail "pdftotext cannot read $pdf_file"
for word in "Giulia Bianchi" "Bar Centrale" "10,00"; do
  grep -qF "$word" <<<"$pdf_text" || fail "the printed PDF lacks \"$word\""
done
pdffonts "$pdf_file" 2>/dev/null | grep -q 'LiberationSans\|DejaVuSans' \
  || fail "the printed PDF embeds none of the program's fonts: $(pdffonts "$pdf_file" 2>&1)"
# The same record printed by the Linux build, from a copy of this folder (its
# archive, settings and fonts): every word within 1 mm of where it stands there.
cp -r "$program" "$work/linux-print"
QT_QPA_PLATFORM=offscreen "$voucher_pdf_helper" "$work/linux-print" "$work/linux-print/Mensa Nord.eur" 2 \
  "$work/linux-print.pdf" || fail "the Linux build did not print the voucher"
[ -z "$shots" ] || cp "$work/linux-print.pdf" "$shots/Buono Pasto (Linux).pdf"
python3 "$here/compare_words.py" "$work/linux-print.pdf" "$pdf_file" 1 \
  || fail "the words of the voucher printed under Wine do not stand where the Linux build puts them"
log "program: voucher printed to a PDF file"

# ---- Leaving the workstation backs the changed archive up --------------------------
focus "$ws"
keys ctrl+q
wait_gone '^ Velmora - Emissione Buoni$' "$ws"
shot after-workstation
# The opening backed up the archive as it was (empty); leaving, as it is now.
holds_archive() { unzip -p "$1" "Mensa Nord.eur" 2>/dev/null | cmp -s - "$archive"; }
has_backup() {
  local zip
  for zip in "$program/Backup/Mensa Nord/"*.zip; do holds_archive "$zip" && return 0; done
  return 1
}
poll 20 "a backup holding the archive as it is in $program/Backup/Mensa Nord" has_backup
log "program: backed up on leaving the workstation"

python3 "$root/tests/e2e/check_files.py" archive "$archive" \
  "Mario Rossi|Via Roma 1|Milano|3331234567|1|TODAY|TODAY|Mario Rossi|7,50|Ristorante Da Gino|Non cumulabile|Primo buono|Sì" \
  "Giulia Bianchi|Corso Italia 22|Forlì|3479876543|2|TODAY|TODAY|Giulia Bianchi|10,00|Bar Centrale|Valido fino alla scadenza|Secondo buono|No" \
  || fail "the archive written under Wine is not as typed"
python3 "$root/tests/e2e/check_files.py" export "$export_file" \
  "Mario Rossi" "Giulia Bianchi" "Forlì" "Città" "Sì" "7,50" "10,00" \
  || fail "the file exported under Wine is not as expected"
python3 "$here/check_workbook.py" "$workbook_file" \
  "Mario Rossi|Via Roma 1|Milano|3331234567|1|TODAY|TODAY|Mario Rossi|7,50|Ristorante Da Gino|Non cumulabile|Primo buono|Sì" \
  "Giulia Bianchi|Corso Italia 22|Forlì|3479876543|2|TODAY|TODAY|Giulia Bianchi|10,00|Bar Centrale|Valido fino alla scadenza|Secondo buono|No" \
  || fail "the workbook exported under Wine is not as expected"
kill -0 "$app_pid" 2>/dev/null || fail "the program is no longer running at the end"
