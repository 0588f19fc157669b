# Run in the guest: every end-to-end test of the 32-bit build, under 32-bit Wine.
set -u
export ORVEXA_WINE_ARCH=win32 ORVEXA_WINE_PREFIX=/root/.cache/orvexa/wine32
cd "$ORVEXA_TREE" || exit 1
ctest --test-dir build/mingw32 --output-on-failure
