; The per-user installer of Quillora for 64-bit Windows, built by
; scripts/package --windows. It needs no elevation: the program goes to
; %LOCALAPPDATA%\Programs\Quillora, its Start-menu shortcut and uninstall
; entry to the current user's own folders and keys. The program itself
; writes (and repairs) its notification registration at every start; the
; uninstaller removes it with the rest. The user's profile and downloads stay
; unless the user asks for the profile to go.
;
; Defined by the caller (makensis -D...): PROGRAM_DIR (quillora.exe,
; WebView2Loader.dll, WebView2-LICENSE.txt), LICENSE_FILE (ours), ICON,
; VERSION (x.y.z), APP_ID (the program's application identifier), OUTFILE.

Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define APP_ID_KEY "Software\Classes\AppUserModelId\${APP_ID}"

Name "Quillora"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Quillora"
BrandingText "Quillora ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1034 "ProductName" "Quillora"
VIAddVersionKey /LANG=1034 "FileDescription" "Instalador de Quillora"
VIAddVersionKey /LANG=1034 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1034 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1034 "CompanyName" "Quillora"
VIAddVersionKey /LANG=1034 "LegalCopyright" "© Quillora"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\quillora.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Abrir Quillora"

!insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Spanish"

Section "Quillora" SectionProgram
  SectionIn RO
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  ; An upgrade replaces the program's files; the profile is elsewhere
  ; (%LOCALAPPDATA%\<application id>) and never touched here.
  File "${PROGRAM_DIR}/quillora.exe"
  File "${PROGRAM_DIR}/WebView2Loader.dll"
  File "${PROGRAM_DIR}/WebView2-LICENSE.txt"
  File "/oname=LICENSE.txt" "${LICENSE_FILE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The program gives the shortcut its identity and toast activator at start.
  CreateShortcut "$SMPROGRAMS\Quillora.lnk" "$INSTDIR\quillora.exe" "" "$INSTDIR\quillora.exe" 0
  ; The start entry is the choice of this install: off unless chosen below.
  DeleteRegValue HKCU "${RUN_KEY}" "Quillora"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Quillora"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Quillora"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quillora.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section /o "Abrir Quillora al iniciar sesión" SectionStartEntry
  WriteRegStr HKCU "${RUN_KEY}" "Quillora" '"$INSTDIR\quillora.exe"'
SectionEnd

Function .onInit
  ; Silent installs choose the start entry with /STARTENTRY.
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/STARTENTRY" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SectionStartEntry}
  ${EndIf}
FunctionEnd

Section "un.Quillora" SectionUninstallProgram
  SectionIn RO
  SetShellVarContext current
  ; The program's notification registration: its toast activator class is
  ; named in its identity's key.
  ReadRegStr $0 HKCU "${APP_ID_KEY}" "CustomActivator"
  ${If} $0 != ""
    DeleteRegKey HKCU "Software\Classes\CLSID\$0"
  ${EndIf}
  DeleteRegKey HKCU "${APP_ID_KEY}"
  DeleteRegValue HKCU "${RUN_KEY}" "Quillora"
  Delete "$SMPROGRAMS\Quillora.lnk"
  Delete "$INSTDIR\quillora.exe"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\WebView2-LICENSE.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.Borrar también el perfil de Quillora (sesión y ajustes)" SectionUninstallProfile
  ; Downloads are the user's files in the user's own folder: never removed.
  RMDir /r "$LOCALAPPDATA\${APP_ID}"
SectionEnd

Function un.onInit
  ; Silent uninstalls remove the profile too only with /PURGE.
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/PURGE" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SectionUninstallProfile}
  ${EndIf}
FunctionEnd
