; The Windows installer of Kelvora: per user, without administrator rights,
; in Czech. Built by scripts/windows.sh with makensis, which defines
;   VERSION   the program's version ("0.1.0")
;   STAGE     the folder with the program as the portable zip holds it
;   OUTFILE   the installer to write
;   LISTS     the folder with the generated lists of files to install and to
;             remove (files-install.nsh, files-remove.nsh)
;   SIZE_KB   the installed size
; STAGE holds LICENCE.txt (packaging/windows/notices.sh), which the licence
; page shows.

Unicode true
; A 64-bit installer: the program is 64-bit too, and a 64-bit-only Wine can
; run it.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
; A file that cannot be written stops the installer with "Opakovat" and
; "Storno" only: skipping it would leave two versions mixed.
AllowSkipFiles off

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "nsDialogs.nsh"

!define PRODUCT "Kelvora"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvora"
!define PRODUCT_KEY "Software\Kelvora"
; The name the running program holds (src/shell/instance.h).
!define RUNNING_NAME "cz.kelvora.Kelvora.running"
; The batch window's title (src/batch/window/batchwindow.h).
!define BATCH_WINDOW "Kelvora – hromadný výpočet"

; From the list of files to remove, made at build time: one probe of each
; installed file, and one check after the removal that it is gone.
!system `sed -n 's/^Delete /!insertmacro ProbeFile /p' "${LISTS}/files-remove.nsh" >"${LISTS}/files-probe.nsh"` = 0
!system `sed -n 's/^Delete /!insertmacro CheckGone /p' "${LISTS}/files-remove.nsh" >"${LISTS}/files-left.nsh"` = 0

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

!define MUI_LICENSEPAGE_TEXT_TOP "Licenční podmínky programu ${PRODUCT} a knihoven, které přikládá (Qt, GCC, MinGW-w64, zlib, minizip):"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Plná znění licencí jsou po instalaci ve složce programu (soubor LICENCE.txt a složka licence). Pokračujte klepnutím na Souhlasím."

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENCE.txt"
; The folder is the last page before the files are written (the page about
; a running Kelvora only shows when one runs): its button says so.
!define MUI_PAGE_CUSTOMFUNCTION_SHOW DirectoryShow
!insertmacro MUI_PAGE_DIRECTORY
Page custom RunningPage RunningPageLeave
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
UninstPage custom un.RunningPage un.RunningPageLeave
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Czech"

; ------------------------------------------------------------ a running Kelvora
; A running program's files are locked: the installer would stop half-way
; and leave two versions mixed, the uninstaller would leave them behind.
; Both find out before they touch anything, and ask the user to close it.

; $R0: "" or the first installed file that some program holds open.
!macro ProbeFile path
  ${If} $R0 == ""
  ${AndIf} ${FileExists} "${path}"
    ; GENERIC_WRITE, no sharing, OPEN_EXISTING: fails on a file in use.
    System::Call 'kernel32::CreateFileW(w "${path}", i 0x40000000, i 0, p 0, i 3, i 0x80, p 0) p .r1'
    ${If} $1 == -1
      StrCpy $R0 "${path}"
    ${Else}
      System::Call 'kernel32::CloseHandle(p r1)'
    ${EndIf}
  ${EndIf}
!macroend

; $R0: "" or the first installed file that is still there.
!macro CheckGone path
  ${If} $R0 == ""
  ${AndIf} ${FileExists} "${path}"
    StrCpy $R0 "${path}"
  ${EndIf}
!macroend

!macro RunningFunctions un
; $R1: 1 when one of Kelvora's programs runs or one of its files is held
; open, else 0; $R2 then says which, and how the planner ends it. The page
; names the program that holds the files, not always the main one: the
; batch window or a batch on the command line may run alone.
Function ${un}KelvoraBusy
  StrCpy $R1 0
  StrCpy $R2 ""
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_NAME}") p .r1'
  ${If} $1 != 0
    System::Call 'kernel32::CloseHandle(p r1)'
    StrCpy $R1 1
    StrCpy $R2 "Program ${PRODUCT} je spuštěný. Uložte si výsledky a ukončete ho (tlačítko Konec)."
    Return
  ${EndIf}
  ; A running program's own file is held open by the system.
  StrCpy $R0 ""
  !insertmacro ProbeFile "$INSTDIR\kelvora-davka-okno.exe"
  ${If} $R0 != ""
    StrCpy $R1 1
    StrCpy $R2 "Je otevřené okno ${BATCH_WINDOW}. Uložte si tabulku a zavřete ho (Soubor – Konec)."
    Return
  ${EndIf}
  !insertmacro ProbeFile "$INSTDIR\kelvora-davka.exe"
  ${If} $R0 != ""
    StrCpy $R1 1
    StrCpy $R2 "Běží hromadný výpočet z příkazového řádku (kelvora-davka.exe). Počkejte, až doběhne, nebo ho v jeho okně přerušte klávesami Ctrl+C."
    Return
  ${EndIf}
  !insertmacro ProbeFile "$INSTDIR\kelvora.exe"
  ${If} $R0 != ""
    StrCpy $R1 1
    StrCpy $R2 "Program ${PRODUCT} je spuštěný. Uložte si výsledky a ukončete ho (tlačítko Konec)."
    Return
  ${EndIf}
  !include "${LISTS}/files-probe.nsh"
  ${If} $R0 != ""
    StrCpy $R1 1
    StrCpy $R2 "Soubor $R0 používá jiný program. Ukončete ho."
  ${EndIf}
FunctionEnd

; The wizard's page, shown only while Kelvora runs: "Zkusit znovu" goes on
; once it has been closed, "Zrušit" gives up.
Function ${un}RunningPage
  Call ${un}KelvoraBusy
  ${If} $R1 == 0
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "Soubory programu ${PRODUCT} se právě používají" "Před pokračováním program zavřete."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 64u "Soubory programu ${PRODUCT} teď nelze změnit ani odstranit.$\r$\n$\r$\n$R2$\r$\n$\r$\nPak klepněte na Zkusit znovu. Klepnutím na Zrušit průvodce ukončíte, aniž by cokoli změnil."
  Pop $0
  GetDlgItem $0 $HWNDPARENT 1
  SendMessage $0 ${WM_SETTEXT} 0 "STR:Zkusit znovu"
  GetDlgItem $0 $HWNDPARENT 2
  SendMessage $0 ${WM_SETTEXT} 0 "STR:Zrušit"
  nsDialogs::Show
FunctionEnd

Function ${un}RunningPageLeave
  Call ${un}KelvoraBusy
  ${If} $R1 == 1
    Abort
  ${EndIf}
FunctionEnd

; The last look, right before the first file is touched (also when the
; wizard runs silently, /S, where a running Kelvora ends it with exit code
; 2 and nothing changed).
Function ${un}WaitUntilFree
  ${Do}
    Call ${un}KelvoraBusy
    ${If} $R1 == 0
      Return
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Soubory programu ${PRODUCT} teď nelze změnit ani odstranit.$\r$\n$\r$\n$R2$\r$\n$\r$\nPak klepněte na Opakovat, nebo klepněte na Storno, a nic se nezmění." /SD IDCANCEL IDRETRY +3
    SetErrorLevel 2
    Abort "$R2 Nic nebylo změněno."
  ${Loop}
FunctionEnd
!macroend
!insertmacro RunningFunctions ""
!insertmacro RunningFunctions "un."

Section "Kelvora" SecMain
  SectionIn RO
  SetShellVarContext current
  Call WaitUntilFree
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

Function DirectoryShow
  GetDlgItem $0 $HWNDPARENT 1
  SendMessage $0 ${WM_SETTEXT} 0 "STR:$(^InstallBtn)"
FunctionEnd

Function StartKelvora
  SetOutPath "$DOCUMENTS"
  Exec '"$INSTDIR\kelvora.exe"'
FunctionEnd

; Removes exactly what the installer put there, so a folder the user chose
; keeps whatever else it holds.
Section "Uninstall"
  SetShellVarContext current
  Call un.WaitUntilFree
  !include "${LISTS}/files-remove.nsh"
  ; Success only when every file is gone; otherwise the uninstaller, the
  ; shortcut and the entry among the installed programs stay, so it can be
  ; run again.
  StrCpy $R0 ""
  !include "${LISTS}/files-left.nsh"
  ${If} $R0 != ""
    MessageBox MB_OK|MB_ICONSTOP "Soubor $R0 nelze odstranit.$\r$\n$\r$\nZavřete program, který ho používá, a spusťte odinstalaci znovu." /SD IDOK
    SetErrorLevel 2
    Abort "Odinstalace nebyla dokončena: soubor $R0 nelze odstranit."
  ${EndIf}
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT} – hromadný výpočet.lnk"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  ReadRegStr $0 HKCU "${PRODUCT_KEY}" "MadeFolder"
  ${If} $0 != ""
    RMDir "$0"
  ${EndIf}
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${PRODUCT_KEY}"
SectionEnd
