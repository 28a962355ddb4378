; The Windows installer of Kelvora: per user, without administrator rights,
; in Czech. Built by scripts/windows.sh with makensis, which defines
;   VERSION   the program's version ("0.1.0")
;   STAGE     the folder with the program as the portable zip holds it
;   OUTFILE   the installer to write
;   LISTS     the folder with the generated lists of files to install and to
;             remove (files-install.nsh, files-remove.nsh)
;   SIZE_KB   the installed size

Unicode true
; A 64-bit installer: the program is 64-bit too, and a 64-bit-only Wine can
; run it.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Kelvora"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvora"
!define PRODUCT_KEY "Software\Kelvora"

Name "${PRODUCT}"
Caption "Instalace programu ${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; The user's own programs folder, which needs no administrator.
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${PRODUCT_KEY}" "InstallDir"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1029 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1029 "FileDescription" "Instalace programu ${PRODUCT}"
VIAddVersionKey /LANG=1029 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1029 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1029 "LegalCopyright" "${PRODUCT}"

!define MUI_ICON "kelvora.ico"
!define MUI_UNICON "kelvora.ico"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "Průvodce nainstaluje program ${PRODUCT} ${VERSION} pro výpočty nakládání s biologicky rozložitelným odpadem.$\r$\n$\r$\nProgram se nainstaluje jen pro vás a nepotřebuje práva správce.$\r$\n$\r$\nPokračujte klepnutím na Další."
; Started from the last page, too, the program works in the user's
; documents, as from the Start menu.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartKelvora
!define MUI_FINISHPAGE_RUN_TEXT "Spustit program ${PRODUCT}"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Czech"

Section "Kelvora" SecMain
  SectionIn RO
  SetShellVarContext current
  ; The folder that holds the program's own (the user's programs folder)
  ; may not exist yet; when the installer makes it, the uninstaller takes
  ; it away again, as long as nothing else has moved in.
  ${GetParent} "$INSTDIR" $0
  ${IfNot} ${FileExists} "$0\*.*"
    WriteRegStr HKCU "${PRODUCT_KEY}" "MadeFolder" "$0"
  ${EndIf}
  !include "${LISTS}/files-install.nsh"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; Started from the menu, the program works in the user's documents, where
  ; its save dialog then opens, not in its own folder.
  SetOutPath "$DOCUMENTS"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\kelvora.exe" "" "$INSTDIR\kelvora.exe" 0 \
    SW_SHOWNORMAL "" "Výpočty nakládání s biologicky rozložitelným odpadem"
  CreateShortCut "$SMPROGRAMS\${PRODUCT} – hromadný výpočet.lnk" "$INSTDIR\kelvora-davka-okno.exe" "" \
    "$INSTDIR\kelvora-davka-okno.exe" 0 SW_SHOWNORMAL "" "Tabulka obcí a scénářů: kontrola, opravy, souhrn a zpráva"
  SetOutPath "$INSTDIR"

  WriteRegStr HKCU "${PRODUCT_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kelvora.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Function StartKelvora
  SetOutPath "$DOCUMENTS"
  Exec '"$INSTDIR\kelvora.exe"'
FunctionEnd

; Removes exactly what the installer put there, so a folder the user chose
; keeps whatever else it holds.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT} – hromadný výpočet.lnk"
  !include "${LISTS}/files-remove.nsh"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  ReadRegStr $0 HKCU "${PRODUCT_KEY}" "MadeFolder"
  ${If} $0 != ""
    RMDir "$0"
  ${EndIf}
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${PRODUCT_KEY}"
SectionEnd
