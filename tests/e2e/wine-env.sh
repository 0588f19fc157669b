# shellcheck shell=bash
# Sourceable helpers to run Win32 test programs under 64-bit Wine on a headless X server.
#   source tests/e2e/wine-env.sh
#   wine_env_up                    # Xvfb + cached prefix; installs wine_env_down as EXIT trap
#   wine_desktop_run prog.exe args...; wait "$WINE_RUN_PID"   # run in the "shell" virtual desktop
#   wine_screenshot shot.png
#   wine_env_down                  # idempotent
# Only 64-bit Wine works on this kernel (32-bit code can't run), hence wine64 + WINEARCH=win64.

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
ORVEXA_DESKTOP_SIZE=${ORVEXA_DESKTOP_SIZE:-1024x700}
_WINE_ENV_XVFB_PID=""
_WINE_ENV_UP=0

_wine_env_log() { echo "wine-env: $*" >&2; }

# Creates the cached prefix once; the marker is written last so a half-made prefix is rebuilt.
_wine_env_prefix() {
    local marker="$WINEPREFIX/.orvexa-prefix-ready"
    [ -f "$marker" ] && return 0
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        # flock: two scripts starting at once must not both build the prefix
        flock 9
        [ -f "$marker" ] && exit 0
        _wine_env_log "creating prefix $WINEPREFIX (once)"
        rm -rf "$WINEPREFIX"
        # mscoree/mshtml disabled: no Mono/Gecko install dialogs (and no network)
        WINEDLLOVERRIDES="mscoree,mshtml=" "$WINE" wineboot -i >/dev/null 2>&1 || exit 1
        "$WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d "$ORVEXA_DESKTOP_SIZE" /f >/dev/null 2>&1 || exit 1
        "$WINE" reg add 'HKCU\Software\Wine\Explorer' /v EnableShell /t REG_DWORD /d 1 /f >/dev/null 2>&1 || exit 1
        "$WINESERVER" -w  # registry is flushed to disk when the server exits
        touch "$marker"
    ) 9>"$WINEPREFIX.lock"
}

wine_env_up() {
    if [ "$_WINE_ENV_UP" = 1 ]; then return 0; fi
    local n tries=0
    # Xvfb refuses a display that is taken, so retry on the next free number if we lose a race
    for n in $(seq 91 190); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
        _WINE_ENV_XVFB_PID=$!
        local i
        for i in $(seq 100); do
            if xdpyinfo -display ":$n" >/dev/null 2>&1; then break; fi
            kill -0 "$_WINE_ENV_XVFB_PID" 2>/dev/null || break
            sleep 0.05
        done
        if xdpyinfo -display ":$n" >/dev/null 2>&1; then
            export DISPLAY=":$n"
            break
        fi
        kill "$_WINE_ENV_XVFB_PID" 2>/dev/null; wait "$_WINE_ENV_XVFB_PID" 2>/dev/null
        _WINE_ENV_XVFB_PID=""
        tries=$((tries + 1)); [ $tries -ge 5 ] && break
    done
    if [ -z "$_WINE_ENV_XVFB_PID" ]; then _wine_env_log "cannot start Xvfb"; return 1; fi
    _WINE_ENV_UP=1
    trap wine_env_down EXIT
    # a signal must still run the EXIT trap so nothing is left behind
    trap 'exit 130' INT TERM HUP

    export WINEPREFIX="${ORVEXA_WINE_PREFIX:-$HOME/.cache/orvexa/wine64}"
    export WINEARCH=win64 WINEDEBUG=-all LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 WINE WINESERVER
    # never let a Mono/Gecko install prompt block a headless run
    export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
    # a leftover server from an earlier run of this prefix would carry its desktop over
    "$WINESERVER" -k >/dev/null 2>&1; "$WINESERVER" -w >/dev/null 2>&1
    _wine_env_prefix || { _wine_env_log "prefix creation failed"; return 1; }
}

wine_env_down() {
    if [ "$_WINE_ENV_UP" != 1 ]; then return 0; fi
    _WINE_ENV_UP=0
    # -k kills every process of this prefix; -w waits until the server itself is gone
    "$WINESERVER" -k >/dev/null 2>&1
    "$WINESERVER" -w >/dev/null 2>&1
    # reap our background wine children so none stays as a zombie/orphan
    local p
    for p in $(jobs -p); do
        [ "$p" = "$_WINE_ENV_XVFB_PID" ] && continue
        kill "$p" 2>/dev/null; wait "$p" 2>/dev/null
    done
    if [ -n "$_WINE_ENV_XVFB_PID" ]; then
        kill "$_WINE_ENV_XVFB_PID" 2>/dev/null
        wait "$_WINE_ENV_XVFB_PID" 2>/dev/null
        _WINE_ENV_XVFB_PID=""
    fi
    trap - EXIT INT TERM HUP
}

# Starts prog.exe in the "shell" virtual desktop in the background and sets WINE_RUN_PID to
# the pid of that wine64 process. Call it directly (not in $(...): a subshell could not wait).
wine_desktop_run() {
    "$WINE" explorer "/desktop=shell,$ORVEXA_DESKTOP_SIZE" "$@" &
    WINE_RUN_PID=$!
}

wine_screenshot() {
    import -window root -display "$DISPLAY" "$1"
}
