# Sourced by the scripts: a Wine of the project's own under the build folder, German
# locale (code page 1252, OEM 850), and a display (the user's, or an Xvfb of our own).
# Needs $build (the build folder) to be set.

cx_wine_env() {
    export WINEPREFIX="$build/wine"
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    export WINEARCH=win32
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
        wineboot -i >/dev/null 2>&1
        wineserver -w
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d Y /f >/dev/null 2>&1
        wineserver -w
        touch "$WINEPREFIX/.cx-ready"
    fi
    wineserver -p >/dev/null 2>&1 || true  # already running for this prefix
    wine wineboot >/dev/null 2>&1 </dev/null
}

cx_wine_stop() {
    wineserver -k >/dev/null 2>&1 || true
    if [ -n "${cx_xvfb_pid:-}" ]; then
        kill "$cx_xvfb_pid" 2>/dev/null || true
    fi
}
