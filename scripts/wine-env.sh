# Sourced by the scripts: a Wine of the project's own under the build folder, German
# locale (code page 1252, OEM 850), and a display (the user's, or an Xvfb of our own).
# Needs $build (the build folder) to be set.

# The Windows tree whose programs run under Wine here. SETUP.EXE ships as a 32-bit
# program (build/win); on a machine whose kernel runs no 32-bit x86 code at all
# (ia32_emulation off: 32-bit Wine cannot start), the same sources built for x86_64
# (build/win64) run under a 64-bit Wine instead, and the 32-bit tree is checked for its
# form only. CX_WINE_TREE=win|win64 overrides the choice.
cx_wine_tree() {
    if [ -n "${CX_WINE_TREE:-}" ]; then
        echo "$CX_WINE_TREE"
    elif /usr/lib/wine/wine --version >/dev/null 2>&1; then
        echo win
    else
        echo win64
    fi
}

cx_wine_env() {
    cx_tree=$(cx_wine_tree)
    if [ "$cx_tree" = win ]; then
        export WINEARCH=win32
        cx_wine=wine
        export WINEPREFIX="$build/wine"
    else
        export WINEARCH=win64
        cx_wine=/usr/lib/wine/wine64
        export WINEPREFIX="$build/wine64"
    fi
    export WINEDEBUG=-all
    # No Mono and Gecko installers; no menu builder, which writes menu entries and file
    # types into the user's own home.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    if [ ! -f "$build/locale/de_DE.UTF-8/LC_CTYPE" ]; then
        mkdir -p "$build/locale"
        localedef -i de_DE -f UTF-8 "$build/locale/de_DE.UTF-8" 2>/dev/null || true
    fi
    export LOCPATH="$build/locale"
    export LANG=de_DE.UTF-8
    unset LC_ALL
}

# Starts an Xvfb of our own unless `$1` is "user" and DISPLAY is set.
cx_display() {
    if [ "${1:-}" = user ] && [ -n "${DISPLAY:-}" ]; then
        return
    fi
    local fdfile
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
    cx_xvfb_pid=$!
    local n
    for n in $(seq 1 100); do
        [ -s "$fdfile" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(head -n1 "$fdfile")"
    rm -f "$fdfile"
}

# Creates the prefix once, then keeps a Wine server and its services running so that
# every later Wine process starts in a few hundredths of a second.
cx_wine_start() {
    if [ ! -f "$WINEPREFIX/.cx-ready" ]; then
        rm -rf "$WINEPREFIX"
        "$cx_wine" wineboot -i >/dev/null 2>&1
        wineserver -w
        "$cx_wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
        "$cx_wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
        "$cx_wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d Y /f >/dev/null 2>&1
        wineserver -w
        # Title bars draw their buttons with Marlett; Wine finds it only in the prefix.
        cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
        touch "$WINEPREFIX/.cx-ready"
    fi
    cx_cdrom_drive
    wineserver -p >/dev/null 2>&1 || true  # already running for this prefix
    "$cx_wine" wineboot >/dev/null 2>&1 </dev/null
    # Wine's desktop process ends a few seconds after its last window; the next program
    # with a window then starts it anew with that program's output, and CTest waits for
    # the desktop to end after each such test (over a second each). A hidden window of
    # our own keeps it up until the server ends.
    local keeper="$build/$cx_tree/tests/support/desktop_keeper.exe"
    if [ -f "$keeper" ]; then
        "$cx_wine" "$keeper" >/dev/null 2>&1 </dev/null &
        sleep 1  # its window is up
    fi
}

# The prefix's CD-ROM drive D: on build/<tree>/tests/medium/cdrom, where the medium tests
# mount their ISO image (an empty folder otherwise). Wine's mount manager learns a
# drive's type only when the prefix's services start, so the drive and its type are set
# before they do; a prefix made before the drive existed gets it once, with its server
# ended so that the services below start with it.
cx_cdrom_drive() {
    local folder="$build/$cx_tree/tests/medium/cdrom"
    mkdir -p "$folder"
    ln -sfn "$folder" "$WINEPREFIX/dosdevices/d:"
    if ! grep -q '^"d:"="cdrom"' "$WINEPREFIX/system.reg" 2>/dev/null; then
        "$cx_wine" reg add 'HKLM\Software\Wine\Drives' /v d: /t REG_SZ /d cdrom /f >/dev/null 2>&1
        wineserver -k >/dev/null 2>&1 || true
    fi
}

# The folder of the prefix's Wine server socket: Debian's Wine makes it under TMPDIR
# with a name of mkdtemp's ("wine-" and six letters or digits), which it keeps in the
# prefix's file "wineserver". The folder outlives the server and the prefix; the
# prefix's next server makes it anew under the same name. Prints its path, or nothing
# where the prefix names none.
cx_wine_server_folder() {
    local name
    name=$(cat "$WINEPREFIX/wineserver" 2>/dev/null) || return 0
    if [[ $name =~ ^wine-[A-Za-z0-9]{6}$ ]]; then
        echo "${TMPDIR:-/tmp}/$name"
    fi
}

cx_wine_stop() {
    wineserver -k >/dev/null 2>&1 || true
    # Last, as any wineserver command makes the folder again.
    local server_folder
    server_folder=$(cx_wine_server_folder)
    if [ -n "$server_folder" ]; then
        rm -rf "$server_folder"
    fi
    # An image the medium tests left mounted on drive D:'s folder (a run cut short before
    # their release.sh) goes with the Wine that used it.
    local cdrom="$build/${cx_tree:-win}/tests/medium/cdrom"
    local unmount
    if mountpoint -q "$cdrom" 2>/dev/null && unmount=$(command -v fusermount || command -v fusermount3); then
        "$unmount" -u "$cdrom" 2>/dev/null || "$unmount" -u -z "$cdrom" 2>/dev/null || true
    fi
    if [ -n "${cx_xvfb_pid:-}" ]; then
        kill "$cx_xvfb_pid" 2>/dev/null || true
    fi
}
