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
cmake --build --preset "$preset" -j "$(nproc)" --target orvexa > /dev/null
exe=$build/app/orvexa.exe

if [ -n "${DISPLAY:-}" ] && xdpyinfo > /dev/null 2>&1; then
  export WINEPREFIX=${ORVEXA_WINE_PREFIX:-$HOME/.cache/orvexa/wine64} WINEDEBUG=-all LANG=zh_CN.UTF-8
  exec /usr/lib/wine/wine64 "$exe"
fi

set +e  # the Wine helpers check their own steps
. tests/e2e/wine-env.sh
wine_env_up
for prog in notepad winemine "regedit"; do
  wine_desktop_run "$prog"
  sleep 2
done
sleep 2
wine_desktop_run "$exe"
sleep 5
shot=${ORVEXA_SHOT:-$PWD/build/orvexa-screen.png}
wine_screenshot "$shot"
echo "screenshot: $shot"
