# Run in the guest while the image is made: leaves a ready 32-bit Wine prefix
# on the image, so that test runs do not pay for it.
set -u
export ORVEXA_WINE_ARCH=win32 ORVEXA_WINE_PREFIX=/root/.cache/orvexa/wine32
. "$ORVEXA_TREE/tests/e2e/wine-env.sh"
start=$SECONDS
wine_env_up || exit 1
wine_env_down
echo "vm32: 32-bit Wine prefix made in $((SECONDS - start)) s"
[ -f "$ORVEXA_WINE_PREFIX/system.reg" ]
