#!/usr/bin/env bash
# Builds the program and runs it under Wine: on your X display if there is
# one, else on a virtual screen beside some of Wine's own programs, with a
# screenshot whose path it prints.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/setup.sh
install_missing > /dev/null

build=$(scripts/e2e-build-dir.sh)
preset=${build#build/}
cmake --preset "$preset" > /dev/null
cmake --build --preset "$preset" -j "$(nproc)" --target orvexa showcase > /dev/null
exe=$build/app/orvexa.exe

if [ -n "${DISPLAY:-}" ] && xdpyinfo > /dev/null 2>&1; then
  export WINEPREFIX=${ORVEXA_WINE_PREFIX:-$HOME/.cache/orvexa/wine64} WINEDEBUG=-all LANG=zh_CN.UTF-8
  exec /usr/lib/wine/wine64 "$exe"
fi

set +e  # the Wine helpers check their own steps
. tests/e2e/wine-env.sh
wine_env_up || exit 1
# Wine's notepad, minesweeper and registry editor, each waited for, then our
# program in front with its list filled; it prints what the screen shows.
wine_desktop_run "$build/tests/e2e/showcase.exe" "$exe"
wait "$WINE_RUN_PID" || { echo "run.sh: the program could not be shown" >&2; exit 1; }
shot=${ORVEXA_SHOT:-$PWD/build/orvexa-screen.png}
# The virtual desktop only, not the black rest of the X screen (Wine 10's
# desktop fills the whole screen, whatever size the prefix asks for).
desktop() {
  import -window root -display "$DISPLAY" png:- |
    convert - -bordercolor black -border 1 -trim +repage "$1"
}
# the taskbar catches up a moment later: wait until the screen stays still
last=""
for _ in $(seq 30); do
  now=$(desktop rgb:- | md5sum)
  [ "$now" = "$last" ] && break
  last=$now
  sleep 0.3
done
desktop "$shot"
echo "screenshot: $shot"
