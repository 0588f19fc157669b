# shellcheck shell=bash
# Sourceable helpers to run Win32 test programs under Wine on a headless X server.
#   source tests/e2e/wine-env.sh
#   wine_env_up                    # Xvfb + cached prefix; installs wine_env_down as EXIT trap
#   wine_desktop_run prog.exe args...; wait "$WINE_RUN_PID"   # run in the "shell" virtual desktop
#   wine_screenshot shot.png
#   wine_env_down                  # idempotent
# 64-bit Wine by default (this kernel can't run 32-bit code); ORVEXA_WINE_ARCH=win32 runs 32-bit
# Wine in a 32-bit prefix instead, where the machine can (the emulated one of scripts/vm32).
# One session per prefix at a time: a second wine_env_up on the same prefix (another script or
# another developer on this machine) waits for the first one's wine_env_down, because both would
# share one wineserver and `wineserver -k` would kill the other's programs.

ORVEXA_WINE_ARCH=${ORVEXA_WINE_ARCH:-win64}
if [ "$ORVEXA_WINE_ARCH" = win32 ]; then WINE=/usr/lib/wine/wine; else WINE=/usr/lib/wine/wine64; fi
WINESERVER=/usr/lib/wine/wineserver
ORVEXA_DESKTOP_SIZE=${ORVEXA_DESKTOP_SIZE:-1024x700}
_WINE_ENV_XVFB_PID=""
_WINE_ENV_LOCK_FD=""
_WINE_ENV_UP=0

_wine_env_log() { echo "wine-env: $*" >&2; }

# Creates the cached prefix once; the marker is written last so a half-made prefix is rebuilt.
_wine_env_prefix() {
    local marker="$WINEPREFIX/.orvexa-prefix-v2"  # bump the name when the setup below changes
    [ -f "$marker" ] && return 0
    _wine_env_log "creating prefix $WINEPREFIX (once)"
    rm -rf "$WINEPREFIX"
    local reg='HKCU\Software\Wine\Explorer'
    # default desktop "shell": every program of this prefix opens in the virtual desktop with a
    # taskbar, and `wine64 prog.exe` keeps the program's stdout and exit code (`explorer
    # /desktop=shell,WxH prog.exe` returns 0 and lingers 2-4 s after the program ends)
    # on a slow (emulated) machine the first boot can outlast Wine's own 5-minute wait for it:
    # then wineboot fails but goes on, so wait for it; the registry edits show it worked
    "$WINE" wineboot -i >/dev/null 2>&1 || "$WINESERVER" -w
    "$WINE" reg add "$reg\\Desktops" /v shell /d "$ORVEXA_DESKTOP_SIZE" /f >/dev/null 2>&1 &&
        "$WINE" reg add "$reg" /v EnableShell /t REG_DWORD /d 1 /f >/dev/null 2>&1 &&
        "$WINE" reg add "$reg" /v Desktop /d shell /f >/dev/null 2>&1 || return 1
    "$WINESERVER" -w  # the registry reaches the disk when the server exits
    touch "$marker"
}

# Chinese text the way Windows draws it: a face without Chinese glyphs ("MS Sans Serif", the
# program's font; Tahoma, Wine's own) takes them from the fonts its FontLink\SystemLink value
# names. Wine 8 happened to fall back through fontconfig; Wine 10 draws boxes without this.
# Kept apart from the prefix's own marker so that prefixes made before get it too.
_wine_env_fontlink() {
    local marker="$WINEPREFIX/.orvexa-fontlink-v1" face
    [ -f "$marker" ] && return 0
    for face in "MS Sans Serif" "Microsoft Sans Serif" "Tahoma"; do
        "$WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
            /v "$face" /t REG_MULTI_SZ /d "wqy-microhei.ttc,WenQuanYi Micro Hei" /f >/dev/null 2>&1 ||
            return 1
    done
    "$WINESERVER" -w
    touch "$marker"
}

_wine_env_start_xvfb() {
    local n _
    # Xvfb refuses a display that is taken, so a lost race just moves on to the next number
    for n in $(seq 91 190); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 {_WINE_ENV_LOCK_FD}>&- &
        _WINE_ENV_XVFB_PID=$!
        for _ in $(seq $((100 * ${ORVEXA_TIME_SCALE:-1}))); do  # 5 s, stretched on slow machines
            # the server that answers must be ours: a lost race answers with another run's
            if xdpyinfo -display ":$n" >/dev/null 2>&1; then
                [ "$(tr -d ' ' < "/tmp/.X$n-lock" 2>/dev/null)" = "$_WINE_ENV_XVFB_PID" ] &&
                    { export DISPLAY=":$n"; return 0; }
                break
            fi
            kill -0 "$_WINE_ENV_XVFB_PID" 2>/dev/null || break
            sleep 0.05
        done
        kill "$_WINE_ENV_XVFB_PID" 2>/dev/null
        wait "$_WINE_ENV_XVFB_PID" 2>/dev/null
        _WINE_ENV_XVFB_PID=""
    done
    return 1
}

wine_env_up() {
    if [ "$_WINE_ENV_UP" = 1 ]; then return 0; fi
    export WINEPREFIX="${ORVEXA_WINE_PREFIX:-$HOME/.cache/orvexa/wine${ORVEXA_WINE_ARCH#win}}"
    export WINEARCH=$ORVEXA_WINE_ARCH WINEDEBUG=-all LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 WINE WINESERVER
    # never let a Mono/Gecko install prompt block a headless run
    export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
    mkdir -p "$(dirname "$WINEPREFIX")"
    exec {_WINE_ENV_LOCK_FD}>"$WINEPREFIX.lock"
    if ! flock -n "$_WINE_ENV_LOCK_FD"; then
        _wine_env_log "waiting for another run on $WINEPREFIX to finish"
        flock -w "${ORVEXA_WINE_LOCK_WAIT:-900}" "$_WINE_ENV_LOCK_FD" ||
            { _wine_env_log "gave up waiting"; exec {_WINE_ENV_LOCK_FD}>&-; return 1; }
    fi
    _WINE_ENV_UP=1
    trap wine_env_down EXIT
    trap 'exit 130' INT TERM HUP  # a signal must still run the EXIT trap: nothing left behind
    # we own the prefix now: a server still alive is a leftover of a killed run
    "$WINESERVER" -k >/dev/null 2>&1 || true
    "$WINESERVER" -w >/dev/null 2>&1 || true
    _wine_env_start_xvfb || { _wine_env_log "cannot start Xvfb"; return 1; }
    _wine_env_prefix {_WINE_ENV_LOCK_FD}>&- || { _wine_env_log "prefix creation failed"; return 1; }
    _wine_env_fontlink {_WINE_ENV_LOCK_FD}>&- || { _wine_env_log "font linking failed"; return 1; }
    # the screen's DPI for this run (ORVEXA_DPI, 96 unless told): the prefix is shared, so always set
    "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "${ORVEXA_DPI:-96}" /f \
        {_WINE_ENV_LOCK_FD}>&- >/dev/null 2>&1
    # and start over, so that the desktop and its taskbar come up at that DPI too
    "$WINESERVER" -k >/dev/null 2>&1 || true
    "$WINESERVER" -w >/dev/null 2>&1 || true
}

wine_env_down() {
    if [ "$_WINE_ENV_UP" != 1 ]; then return 0; fi
    _WINE_ENV_UP=0
    # -k kills every process of this prefix; -w waits until the server itself is gone
    "$WINESERVER" -k >/dev/null 2>&1 || true
    "$WINESERVER" -w >/dev/null 2>&1 || true
    local p  # reap our background children (wine programs, Xvfb)
    for p in $(jobs -p); do
        [ "$p" = "$_WINE_ENV_XVFB_PID" ] && continue
        kill "$p" 2>/dev/null
        wait "$p" 2>/dev/null
    done
    if [ -n "$_WINE_ENV_XVFB_PID" ]; then
        kill "$_WINE_ENV_XVFB_PID" 2>/dev/null
        wait "$_WINE_ENV_XVFB_PID" 2>/dev/null
        _WINE_ENV_XVFB_PID=""
    fi
    exec {_WINE_ENV_LOCK_FD}>&-
    trap - EXIT INT TERM HUP
}

# Starts prog.exe in the background in the "shell" virtual desktop (the prefix's default desktop)
# and sets WINE_RUN_PID; `wait "$WINE_RUN_PID"` returns the program's own exit code.
# Call it directly, not in $(...): a subshell's child can't be waited for by this shell.
wine_desktop_run() {
    "$WINE" "$@" {_WINE_ENV_LOCK_FD}>&- &
    # shellcheck disable=SC2034  # read by the caller
    WINE_RUN_PID=$!
}

wine_screenshot() {
    import -window root -display "$DISPLAY" "$1"
}
