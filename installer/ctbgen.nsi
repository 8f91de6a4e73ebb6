; Installer of the Windows programs: ctbgen-gui.exe (the windows), its help page ajuda.html and
; ctbgen.exe (the console), with a Start-menu shortcut "Gerador CTB.TXT" and an uninstaller. Pages in
; Portuguese (Brazil). Built by scripts/windows.sh:
;
;   makensis -DVERSION=1.0.0 -DBINDIR=<folder with both .exe and ajuda.html> -DOUTFILE=<setup.exe> installer/ctbgen.nsi
;
; Two ways to install, chosen on a page or on the command line:
;   for the current user  %LOCALAPPDATA%\Programs\ctbgen, shortcut and uninstall entry under HKCU; no
;                         administrator rights asked (the installer runs as the user who starts it)
;   for all users         Program Files\ctbgen, shortcut for everyone, uninstall entry under HKLM; asks
;                         for administrator rights (the installer starts itself again, elevated)
;
; Silent use (for the switches, see also README.md and docs/ajuda.html):
;   setup.exe /S [/CurrentUser | /AllUsers] [/D=C:\outra\pasta]
;   uninstall.exe /S [/RemoveSettings]
; Without a mode switch: the mode of the installation there is already, else all users when the
; installer runs elevated, else the current user. A silent all-users installation or removal without
; administrator rights ends at once with exit code 740 (elevation required).
;
; Upgrading installs over the programs in place and leaves the settings alone. The uninstaller removes
; what the installer made (the programs, the shortcut, the uninstall entry, and the folders and the
; registry key it had to create) and nothing else: CTB.TXT, the reports and the settings stay. The
; user's settings (gexlot.INI, in %LOCALAPPDATA%\ctbgen-gui) go only when the box "Configurações" is
; ticked, or with /RemoveSettings.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; The same files give the same installer: no file times go into it (installed files get the time
; of their installation).
SetDateSave off

!ifndef VERSION
  !error "VERSION is not defined"
!endif
!ifndef BINDIR
  !error "BINDIR is not defined"
!endif
!ifndef OUTFILE
  !define OUTFILE "ctbgen-${VERSION}-setup.exe"
!endif

!define PRODUCT "Gerador CTB.TXT"
!define UNINSTALL_PARENT "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${UNINSTALL_PARENT}\ctbgen"
; Where ctbgen-gui.exe keeps the user's settings, below %LOCALAPPDATA%.
!define SETTINGS_FOLDER "ctbgen-gui"
!define SETTINGS_FILE "gexlot.INI"
!define ERROR_ELEVATION_REQUIRED 740

!include "MUI2.nsh"
!include "x64.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "nsDialogs.nsh"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; Elevation is asked for only when installing for all users (see LeaveModePage).
RequestExecutionLevel user
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1046 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1046 "FileDescription" "Instalador do ${PRODUCT}"
VIAddVersionKey /LANG=1046 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1046 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1046 "LegalCopyright" "ctbgen"

Var Mode          ; CurrentUser or AllUsers
Var ModeGiven     ; 1: /CurrentUser or /AllUsers on the command line
Var DirGiven      ; 1: /D= on the command line
Var Elevated      ; 1: the process has administrator rights
Var ModeDialog
Var ModeCurrentUser
Var ModeAllUsers

!define MUI_ICON "..\app_win32\icons\ctbgen.ico"
!define MUI_UNICON "..\app_win32\icons\ctbgen.ico"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "Este assistente instala o ${PRODUCT} ${VERSION}: o programa com janelas (ctbgen-gui.exe) e o programa de console (ctbgen.exe), que geram o arquivo de integração CTB.TXT a partir das tabelas do sistema contábil DOS.$\r$\n$\r$\nClique em Avançar para continuar."
!define MUI_FINISHPAGE_RUN "$INSTDIR\ctbgen-gui.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Abrir o ${PRODUCT}"
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_WELCOME
Page custom ShowModePage LeaveModePage
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_TEXT_TOP "Os programas, o atalho e o registro da instalação são removidos. O CTB.TXT, os relatórios e as configurações ficam; marque Configurações para apagar também as suas (${SETTINGS_FILE})."
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

; --- the two modes ---------------------------------------------------------------------------------

; The folder of the installation there is in this mode, else the mode's own; /D= comes first.
Function UseCurrentUser
  StrCpy $Mode CurrentUser
  SetShellVarContext current
  ${If} $DirGiven != 1
    ReadRegStr $INSTDIR HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $INSTDIR == ""
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\ctbgen"
    ${EndIf}
  ${EndIf}
FunctionEnd

Function UseAllUsers
  StrCpy $Mode AllUsers
  SetShellVarContext all
  ${If} $DirGiven != 1
    ReadRegStr $INSTDIR HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $INSTDIR == ""
      StrCpy $INSTDIR "$PROGRAMFILES64\ctbgen"
    ${EndIf}
  ${EndIf}
FunctionEnd

; $Elevated: whether this process may write to Program Files and HKLM.
!macro ReadElevation
  UserInfo::GetAccountType
  Pop $0
  StrCpy $Elevated 0
  ${If} $0 == "Admin"
    StrCpy $Elevated 1
  ${EndIf}
!macroend

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP|MB_OK "O ${PRODUCT} precisa de um Windows de 64 bits." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  ; No InstallDir: $INSTDIR holds something here only when /D= gave it.
  StrCpy $DirGiven 0
  ${If} $INSTDIR != ""
    StrCpy $DirGiven 1
  ${EndIf}
  !insertmacro ReadElevation

  ${GetParameters} $R0
  StrCpy $ModeGiven 1
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    Call UseAllUsers
  ${Else}
    ClearErrors
    ${GetOptions} $R0 "/CurrentUser" $R1
    ${IfNot} ${Errors}
      Call UseCurrentUser
    ${Else}
      StrCpy $ModeGiven 0
      ReadRegStr $R1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
      ReadRegStr $R2 HKLM "${UNINSTALL_KEY}" "InstallLocation"
      ${If} $R1 != ""
        Call UseCurrentUser
      ${ElseIf} $R2 != ""
      ${OrIf} $Elevated == 1
        Call UseAllUsers
      ${Else}
        Call UseCurrentUser
      ${EndIf}
    ${EndIf}
  ${EndIf}

  ${If} ${Silent}
  ${AndIf} $Mode == AllUsers
  ${AndIf} $Elevated != 1
    SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
    Quit
  ${EndIf}
FunctionEnd

; The page "Para quem instalar": skipped when the command line chose.
Function ShowModePage
  ${If} $ModeGiven == 1
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "Para quem instalar" "Escolha quem poderá usar o ${PRODUCT} neste computador."
  nsDialogs::Create 1018
  Pop $ModeDialog
  ${NSD_CreateLabel} 0 0 100% 24u "O ${PRODUCT} pode ser instalado só para você, sem direitos de administrador, ou para todos os usuários do computador."
  Pop $0
  ${NSD_CreateRadioButton} 10u 32u -10u 12u "Somente para mim (na minha pasta de usuário, sem pedir direitos de administrador)"
  Pop $ModeCurrentUser
  ${NSD_CreateRadioButton} 10u 52u -10u 12u "Para todos os usuários (em Arquivos de Programas; pede direitos de administrador)"
  Pop $ModeAllUsers
  ; The choice marked has the focus: the arrow keys change it, Enter goes on.
  ${If} $Mode == AllUsers
    ${NSD_Check} $ModeAllUsers
    ${NSD_SetFocus} $ModeAllUsers
  ${Else}
    ${NSD_Check} $ModeCurrentUser
    ${NSD_SetFocus} $ModeCurrentUser
  ${EndIf}
  nsDialogs::Show
FunctionEnd

; All users without the rights: the installer starts again elevated (Windows asks the operator),
; with the mode and any folder given, and this one ends.
Function LeaveModePage
  ${NSD_GetState} $ModeAllUsers $0
  ${If} $0 == ${BST_CHECKED}
    Call UseAllUsers
  ${Else}
    Call UseCurrentUser
  ${EndIf}
  ${If} $Mode == AllUsers
  ${AndIf} $Elevated != 1
    StrCpy $1 "/AllUsers"
    ${If} $DirGiven == 1
      StrCpy $1 "/AllUsers /D=$INSTDIR"
    ${EndIf}
    ClearErrors
    ExecShell "runas" "$EXEPATH" "$1"
    ${If} ${Errors}
      MessageBox MB_ICONEXCLAMATION|MB_OK "Sem direitos de administrador não é possível instalar para todos os usuários. Escolha Somente para mim."
      Abort
    ${EndIf}
    Quit
  ${EndIf}
FunctionEnd

; --- installation ----------------------------------------------------------------------------------

; $R9: the highest folder on the way to $INSTDIR that is not there yet (what this installation
; makes), else what the installation there already noted, else nothing.
Function NoteFoldersMade
  ReadRegStr $R9 SHCTX "${UNINSTALL_KEY}" "FoldersMadeFrom"
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != $INSTDIR
    StrCpy $R9 ""
  ${EndIf}
  StrCpy $0 $INSTDIR
  ${DoWhile} $0 != ""
    ${If} ${FileExists} "$0\*.*"
      ${Break}
    ${EndIf}
    StrCpy $R9 $0
    ${GetParent} $0 $0
  ${Loop}
FunctionEnd

; $R8: 1 when the uninstall entries' key is made by this installation (or was by the one there).
Function NoteKeyMade
  ReadRegDWORD $R8 SHCTX "${UNINSTALL_KEY}" "ParentKeyMade"
  ClearErrors
  EnumRegKey $0 SHCTX "${UNINSTALL_PARENT}" 0
  ${If} ${Errors}
    StrCpy $R8 1
  ${EndIf}
FunctionEnd

Section "Programas" SecPrograms
  SectionIn RO
  Call NoteFoldersMade
  Call NoteKeyMade
  SetOutPath "$INSTDIR"
  File "${BINDIR}\ctbgen-gui.exe"
  File "${BINDIR}\ctbgen.exe"
  ; The windows' help ("&Ajuda"), beside them.
  File "${BINDIR}\ajuda.html"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; $SMPROGRAMS is the user's or everyone's, as the mode set the context.
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\ctbgen-gui.exe" "" "$INSTDIR\ctbgen-gui.exe" 0

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "ctbgen"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ctbgen-gui.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${If} $R9 != ""
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "FoldersMadeFrom" "$R9"
  ${EndIf}
  ${If} $R8 == 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "ParentKeyMade" 1
  ${EndIf}
SectionEnd

; --- uninstallation --------------------------------------------------------------------------------

Section "un.Programas" UnSecPrograms
  SectionIn RO
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$INSTDIR\ctbgen-gui.exe"
  Delete "$INSTDIR\ctbgen.exe"
  Delete "$INSTDIR\ajuda.html"
  Delete "$INSTDIR\uninstall.exe"
  ; Each folder only when empty: a CTB.TXT or anything else the user put there stays.
  ReadRegStr $1 SHCTX "${UNINSTALL_KEY}" "FoldersMadeFrom"
  RMDir "$INSTDIR"
  StrCpy $0 $INSTDIR
  ${If} $1 != ""
    ${DoWhile} $0 != $1
      ${GetParent} $0 $0
      ${If} $0 == ""
        ${Break}
      ${EndIf}
      RMDir "$0"
    ${Loop}
  ${EndIf}
  ReadRegDWORD $2 SHCTX "${UNINSTALL_KEY}" "ParentKeyMade"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ${If} $2 == 1
    DeleteRegKey /ifempty SHCTX "${UNINSTALL_PARENT}"
  ${EndIf}
SectionEnd

; Unticked unless the operator ticks it (or /RemoveSettings): the settings of the user who removes
; the program, the file ctbgen-gui.exe writes and the temporary it may leave, and their folder when
; nothing else is in it.
Section /o "un.Configurações (${SETTINGS_FILE})" UnSecSettings
  SetShellVarContext current
  Delete "$LOCALAPPDATA\${SETTINGS_FOLDER}\${SETTINGS_FILE}"
  Delete "$LOCALAPPDATA\${SETTINGS_FOLDER}\${SETTINGS_FILE}.tmp"
  RMDir "$LOCALAPPDATA\${SETTINGS_FOLDER}"
SectionEnd

; The mode is that of the uninstall entry naming this folder: the user's, else everyone's.
Function un.onInit
  SetRegView 64
  !insertmacro ReadElevation
  ${GetParameters} $R0
  StrCpy $R2 ""
  ClearErrors
  ${GetOptions} $R0 "/RemoveSettings" $R1
  ${IfNot} ${Errors}
    SectionSetFlags ${UnSecSettings} ${SF_SELECTED}
    StrCpy $R2 "/RemoveSettings"
  ${EndIf}

  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    StrCpy $Mode CurrentUser
    SetShellVarContext current
  ${Else}
    StrCpy $Mode AllUsers
    SetShellVarContext all
    ${If} $Elevated != 1
      ${If} ${Silent}
        SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
        Quit
      ${EndIf}
      ClearErrors
      ExecShell "runas" '"$INSTDIR\uninstall.exe"' "$R2"
      ${If} ${Errors}
        MessageBox MB_ICONSTOP|MB_OK "Sem direitos de administrador não é possível remover o ${PRODUCT} instalado para todos os usuários."
      ${EndIf}
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd
