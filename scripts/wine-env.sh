# Shared by the runs under Wine (sourced): a build folder's own prefix, made and warmed once, one
# wineserver that stays up between programs, and drive letters mapped to host folders.

# wine_open_prefix <build folder>: exports the prefix's settings, takes the prefix's lock on
# descriptor 9 (one run at a time: the drives are the prefix's), and starts the lasting wineserver.
# Settings that each run needs are made once: crashes end the program instead of waiting in a
# dialog, and windows carry Wine's own frame and title, since the tests' displays have no window
# manager to draw them.
wine_open_prefix() {
  export WINEPREFIX=$1/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  exec 9>"$1/wine-prefix.lock"
  flock 9
  if [[ ! -f $WINEPREFIX/.tamborels-ready ]]; then
    # Every stream on /dev/null: the prefix's first process leaves a helper that would keep a pipe open.
    wineboot -i </dev/null >/dev/null 2>&1 9>&-
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1 9>&-
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1 9>&-
    touch "$WINEPREFIX/.tamborels-ready"
  fi
  # Windows draws a caption in Tahoma and its close box from a glyph of Marlett. fonts-wine ships
  # both, but this Wine does not load them from its own folder: without them a caption falls back
  # to another face and the close box shows the letter "r". The prefix's Fonts folder holds them.
  local font
  for font in marlett.ttf tahoma.ttf tahomabd.ttf; do
    [[ -f $WINEPREFIX/drive_c/windows/Fonts/$font ]] || cp "/usr/share/wine/fonts/$font" "$WINEPREFIX/drive_c/windows/Fonts/"
  done
  # A server that stays: without it each start costs seconds. The services it starts with the first
  # program inherit that program's descriptors, and would hold a pipe of the caller or our lock: a
  # program of our own with every stream on /dev/null, and the lock closed, starts them.
  wineserver -p </dev/null >/dev/null 2>&1 9>&- || true
  wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
}

# wine_map_drive <letter> <host folder>: drive <letter>: of the prefix is the folder, until
# wine_unmap_drives.
wine_mapped_letters=()
wine_map_drive() {
  mkdir -p "$2"
  ln -sfn "$(realpath "$2")" "$WINEPREFIX/dosdevices/$1:"
  wine_mapped_letters+=("$1")
}

wine_unmap_drives() {
  local letter
  for letter in "${wine_mapped_letters[@]}"; do rm -f "$WINEPREFIX/dosdevices/$letter:"; done
  wine_mapped_letters=()
}
