# The NSIS installer under Wine (sourced by run_wine.sh, which defines fail,
# log, root, work and WINEPREFIX): a silent install, an install over it that
# keeps what the user made, and an uninstall that leaves the user's files.
setup=$(ls "$root"/dist/Velmora-*-setup.exe | head -1)
[ -f "$setup" ] || fail "no installer in dist/"
# (NSIS takes /D= unquoted, and Wine quotes an argument with a space.)
target_win='C:\Ufficio\Velmora'
target="$WINEPREFIX/drive_c/Ufficio/Velmora"
wine "$setup" /S "/D=$target_win" >/dev/null 2>&1 || fail "the installer failed"
for f in velmora.exe unins000.dll Guida.pdf platforms/qwindows.dll translations/qtbase_it.qm libpq.dll licenze/libpq.txt \
         Disinstalla.exe; do
  [ -f "$target/$f" ] || fail "the installer did not install $f"
done
links() { ls "$WINEPREFIX"/drive_c/users/*/Desktop/Velmora.lnk \
  "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/Velmora.lnk 2>/dev/null | wc -l; }
[ "$(links)" = 2 ] || fail "the installer did not make the Start-menu and desktop links"
# Every file of the folder, the DLLs the folder stage found among them
# (libpq.dll) and the licence notices, as it is there.
while read -r f; do
  cmp -s "$target/$f" "$root/dist/Velmora-windows/$f" || fail "the installed $f differs from the folder's or is missing"
done < <(cd "$root/dist/Velmora-windows" && find . -type f | sed 's|^\./||')

# What a user makes beside the program, then the same version installed over it.
printf 'changed password' > "$target/unins000.dll"
printf 'archive' > "$target/Mensa Nord.eur"
printf '[Ditta]\n' > "$target/Mensa Nord.ini"
mkdir -p "$target/Logo_Ditta"; printf 'jpeg' > "$target/Logo_Ditta/Mensa Nord.jpg"
rm "$target/Guida.pdf"
wine "$setup" /S "/D=$target_win" >/dev/null 2>&1 || fail "installing over the program failed"
[ "$(cat "$target/unins000.dll")" = "changed password" ] || fail "installing over the program replaced unins000.dll"
[ "$(cat "$target/Mensa Nord.eur")" = archive ] || fail "installing over the program touched an archive"
[ "$(cat "$target/Mensa Nord.ini")" = '[Ditta]' ] || fail "installing over the program touched an .ini file"
[ "$(cat "$target/Logo_Ditta/Mensa Nord.jpg")" = jpeg ] || fail "installing over the program touched a logo"
[ -f "$target/Guida.pdf" ] || fail "installing over the program did not restore its own files"

# The uninstaller, run in place (_?=) so that it is waited for.
wine "$target/Disinstalla.exe" /S "_?=$target_win" >/dev/null 2>&1 || fail "the uninstaller failed"
for f in velmora.exe Qt6Core.dll platforms/qwindows.dll Guida.pdf; do
  [ ! -e "$target/$f" ] || fail "the uninstaller left $f"
done
[ "$(cat "$target/Mensa Nord.eur")" = archive ] && [ -f "$target/Mensa Nord.ini" ] \
  && [ -f "$target/Logo_Ditta/Mensa Nord.jpg" ] && [ -f "$target/unins000.dll" ] \
  || fail "the uninstaller removed the user's files"
[ "$(links)" = 0 ] || fail "the uninstaller left the links"
log "installer: installs, keeps the user's files when installing over, uninstalls leaving them"
