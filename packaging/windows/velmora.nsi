; Velmora's Windows installer (made by scripts/pack-windows.sh with makensis).
; Defines: VERSION, SOURCE (the program folder), LISTS (install.nsh and
; uninstall.nsh, the folder's files), OUTFILE.
;
; The program keeps its archives, their .ini files, the logos and the
; password file beside itself, so it goes into a folder of the user's own
; (no administrator needed). Installing over an older version replaces the
; program's files only: the package carries no archive, .ini or logo, and the
; password file is copied only when the folder has none. The uninstaller
; removes the program's files and leaves everything the user made.
Unicode true
; 64-bit, like the program (and Wine without its 32-bit part runs it).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define NAME "Velmora"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${NAME}"

Name "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${NAME}"
InstallDirRegKey HKCU "Software\${NAME}" "Cartella"

!include "MUI2.nsh"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Italian"

Section "Velmora"
  !include "${LISTS}/install.nsh"
  SetOutPath "$INSTDIR"
  ; The password file holds the user's password once changed: never replaced.
  IfFileExists "$INSTDIR\unins000.dll" password_kept
    File "${SOURCE}\unins000.dll"
  password_kept:
  WriteUninstaller "$INSTDIR\Disinstalla.exe"
  CreateShortCut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\velmora.exe" "" "$INSTDIR\velmora.exe" 0
  CreateShortCut "$DESKTOP\${NAME}.lnk" "$INSTDIR\velmora.exe" "" "$INSTDIR\velmora.exe" 0
  WriteRegStr HKCU "Software\${NAME}" "Cartella" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Disinstalla.exe"'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; Only the program's own files; archives, .ini files, logos, the password
  ; file and backups stay, and so does the folder that holds them.
  !include "${LISTS}/uninstall.nsh"
  Delete "$INSTDIR\Disinstalla.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$DESKTOP\${NAME}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\${NAME}"
SectionEnd
