; The Tallomar installer: per user, without administrator rights.  Built by
; scripts/package-windows with makensis -DVERSION=... -DSOURCE=<package folder>
; -DOUTFILE=<setup.exe>; a 64-bit installer (amd64-unicode).
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tallomar"

Name "Tallomar ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Tallomar"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Tallomar"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}\*.*"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; The user's data folder: settings.json and public_calendar.json live here.
  ; A first installation writes settings.json without a scheduler file, so the
  ; first start asks for it; an existing one is left as it is.
  CreateDirectory "$DOCUMENTS\Tallomar"
  IfFileExists "$DOCUMENTS\Tallomar\settings.json" settings_done
    FileOpen $0 "$DOCUMENTS\Tallomar\settings.json" w
    FileWrite $0 '{$\r$\n'
    FileWrite $0 '    "admin_sdl": "",$\r$\n'
    FileWrite $0 '    "theme": "radio_zelmora",$\r$\n'
    FileWrite $0 '    "export_directory": ""$\r$\n'
    FileWrite $0 '}'
    FileClose $0
  settings_done:

  ; The shortcut starts the program in the data folder.
  SetOutPath "$DOCUMENTS\Tallomar"
  CreateShortCut "$SMPROGRAMS\Tallomar.lnk" "$INSTDIR\tallomar.exe" "" "$INSTDIR\tallomar.exe" 0 \
    SW_SHOWNORMAL "" "RadioBOSS week viewer and public program page"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tallomar"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Radio Zelmora"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tallomar.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The program and its shortcut go; the data folder in Documents stays.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Tallomar.lnk"
  Delete "$INSTDIR\tallomar.exe"
  Delete "$INSTDIR\tallomar-website.exe"
  Delete "$INSTDIR\README.txt"
  RMDir /r "$INSTDIR\lib"
  RMDir /r "$INSTDIR\demo"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
