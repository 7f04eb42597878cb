# velmora.exe started from a program folder it cannot write in, as under
# "Programmi" on a Windows PC: it says so in Italian, ends with 1 and writes
# nothing. Wine writes through the Linux file system as the user who runs it
# (root here): it keeps no ACLs, a DOS read-only attribute on a folder stops
# no new file in it (on Windows neither), and root passes permission bits.
# What it honours is the folder's immutable attribute (chattr +i): no file
# can be made or removed in it, while the files already there could still
# be rewritten, which the listing afterwards would show.
# Sourced by run_wine.sh (which defines fail, log, root, work, WINEPREFIX,
# has sourced xdriver.sh and started Xvfb).
# The program of the keyboard run ends first: every process of this private
# prefix (disowned, so that the shell does not report it killed).
first_program=$app_pid
app_pid=""
disown "$first_program" 2>/dev/null || true
wineserver -k 2>/dev/null || true
ended() { ! kill -0 "$first_program" 2>/dev/null; }
poll "$step_timeout" "the keyboard run's program to end" ended
readonly_folder="$work/Programmi/Velmora"
mkdir -p "$work/Programmi"
cp -r "$root/dist/Velmora-windows" "$readonly_folder"
chattr +i "$readonly_folder" \
  || fail "cannot make the program folder's copy immutable (chattr +i needs root and a file system that keeps the attribute)"
readonly_marked=$readonly_folder
! touch "$readonly_folder/prova" 2>/dev/null || fail "the immutable program folder takes new files"
# Every entry with its size and time, here and where the program might turn
# to instead (the user's folders), to see that nothing was written.
folder_listing() { (cd "$1" && find . -printf '%p %s %T@\n' | sort); }
listings() { folder_listing "$readonly_folder"; folder_listing "$WINEPREFIX/drive_c/users"; }
before=$(listings)

(
  cd "$readonly_folder"
  unset WINEPATH
  exec wine ./velmora.exe
) >"$work/velmora-readonly.log" 2>&1 &
app_pid=$!
wait_window '^Errore$'
box=$win
shot readonly-folder
focus "$box"
# A message box copies its text with Ctrl+C; Wine hands it to X's clipboard.
printf '' | xclip -selection clipboard
box_text() { xclip -o -selection clipboard 2>/dev/null | tr -d '\r'; }
copy_box() { keys ctrl+c; box_text | grep -q 'Impossibile scrivere'; }
poll "$step_timeout" "the message box's text on the clipboard" copy_box
text=$(box_text)
folder_shown=$(winepath -w "$readonly_folder")
for words in "Impossibile scrivere nella cartella del programma $folder_shown: " \
             "va installato in una cartella in cui l'utente può scrivere (non sotto \"Programmi\")"; do
  grep -qF -- "$words" <<<"$text" || fail "the start's message lacks \"$words\": $text"
done
keys Return
app_status=0
wait "$app_pid" || app_status=$?
app_pid=""
[ "$app_status" = 1 ] || fail "velmora.exe in a folder it cannot write ended with $app_status, not 1"
after=$(listings)
[ "$before" = "$after" ] || fail "velmora.exe in a folder it cannot write wrote: $(diff <(echo "$before") <(echo "$after"))"
chattr -i "$readonly_folder" && readonly_marked=""
log "program: in a folder it cannot write, the message ($(sed -n 's/.*: \(Permesso[^.]*\)\..*/\1/p' <<<"$text" | head -1)), exit 1, nothing written"
