; Corvalle's installer for Windows (NSIS 3): installs a deploy folder for all users into
; Program Files, adds a Start-menu shortcut and registers the program in Apps & features; its
; uninstaller removes exactly what was installed.
;
;   makensis -DVERSION=0.1.0 -DSOURCE_DIR=/path/to/deploy [-DOUTPUT_FILE=out.exe] corvalle.nsi
;
; VERSION is the program's version (three numbers), SOURCE_DIR the deploy folder (corvalle.exe,
; corvalle-cli.exe and what they need); OUTPUT_FILE defaults to corvalle-VERSION-setup.exe.
; Relative paths are taken from this script's folder.
; scripts/package-windows.sh passes all three.

!ifndef VERSION
  !error "VERSION is not defined: makensis -DVERSION=X.Y.Z"
!endif
!ifndef SOURCE_DIR
  !error "SOURCE_DIR is not defined: makensis -DSOURCE_DIR=deploy-folder"
!endif
!ifndef OUTPUT_FILE
  !define OUTPUT_FILE "corvalle-${VERSION}-setup.exe"
!endif

!define PRODUCT_NAME "Corvalle"
!define PUBLISHER "The Corvalle developers"
!define HOME_PAGE "https://corvalle.example.org/"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvalle"
!define UNINSTALLER "uninstall.exe"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT_NAME}.lnk"

; A 64-bit Unicode installer: the program is 64-bit, and a 64-bit installer sees the 64-bit
; Program Files and registry without redirection.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

Name "${PRODUCT_NAME}"
OutFile "${OUTPUT_FILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT_NAME}"
; An update goes where the earlier version was installed.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT_NAME} ${VERSION} Setup"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The program's own languages; the installer shows the one of the user's Windows, else English.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

; The deploy folder's files, listed once at compile time for both the installer and the
; uninstaller. makensis works in this script's folder, where list-files.sh is.
!tempfile INSTALL_LIST
!tempfile UNINSTALL_LIST
!system 'bash list-files.sh install "${SOURCE_DIR}" > "${INSTALL_LIST}"' = 0
!system 'bash list-files.sh uninstall "${SOURCE_DIR}" > "${UNINSTALL_LIST}"' = 0

; The installer and the uninstaller both work for all users (the all-users Start menu) and in
; the registry's 64-bit view.
!macro UseMachineContext
  SetShellVarContext all
  SetRegView 64
!macroend

Function .onInit
  !insertmacro UseMachineContext
FunctionEnd

Function un.onInit
  !insertmacro UseMachineContext
FunctionEnd

; Runs the uninstaller of an installation already there, where Apps & features says it is, and
; waits for it (_?= keeps it from copying itself away and returning at once), so that files the
; earlier version had and this one hasn't don't stay behind.
Function RemoveEarlierInstallation
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  StrCmp $0 "" done
  IfFileExists "$0\${UNINSTALLER}" 0 done
  ExecWait '"$0\${UNINSTALLER}" /S _?=$0'
  Delete "$0\${UNINSTALLER}"
  RMDir "$0"
  done:
FunctionEnd

Function RegisterInAppsAndFeatures
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${HOME_PAGE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\corvalle.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
FunctionEnd

Section
  Call RemoveEarlierInstallation
  !include "${INSTALL_LIST}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  ; The shortcut starts the program in its own folder: CreateShortcut takes $OUTDIR for it.
  SetOutPath "$INSTDIR"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\corvalle.exe"
  Call RegisterInAppsAndFeatures
SectionEnd

Section "Uninstall"
  Delete "${SHORTCUT}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  !include "${UNINSTALL_LIST}"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
SectionEnd

!delfile "${INSTALL_LIST}"
!delfile "${UNINSTALL_LIST}"
