#!/usr/bin/env bash
# Installs what is missing, builds every build and runs every test.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

. scripts/setup.sh
. scripts/ctest-summary.sh
install_missing

jobs=$(nproc)
for preset in native sanitize mingw32 mingw64; do
  echo "== build $preset"
  cmake --preset "$preset" > /dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

echo "== unit tests"
ctest --preset native -j "$jobs"
echo "== unit tests with AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --preset sanitize -j "$jobs"
echo "== the 32-bit program"
scripts/check-exe.sh build/mingw32/app/orvexa.exe
echo "== the release, built again from a copy of the sources at another path"
scripts/release.sh --check-against build/mingw32/app/orvexa.exe
# The legs under Wine each run to the end, whatever an earlier one gave, so
# that one run shows them all (and makes the cached images); any failure
# fails the whole at the end.
failed_legs=()
leg() {
  local name=$1
  shift
  "$@" || failed_legs+=("$name")
}

wine=$(/usr/lib/wine/wine64 --version)
echo "== end-to-end tests under this machine's 64-bit Wine ($wine)"
e2e_here() {
  local rc=0
  ctest --test-dir build/mingw64 --output-on-failure | tee build/mingw64/e2e.log || rc=1
  # ctest's summary, in the words of the test programs' last line
  ctest_summary build/mingw64/e2e.log || true
  echo "build/mingw64 under $wine: $((ctest_total - ctest_failed)) passed, $ctest_failed failed"
  echo "screenshots of the 64-bit program: $PWD/build/mingw64/screenshots/"
  return $rc
}
leg "end to end under this machine's Wine" e2e_here
echo "== ./run.sh without a display, as a newcomer runs it first"
run_headless() {
  rm -f build/orvexa-screen.png
  ORVEXA_SHOT=$PWD/build/orvexa-screen.png env -u DISPLAY ./run.sh || return 1
  [ -s build/orvexa-screen.png ] || { echo "run.sh made no screenshot" >&2; return 1; }
}
leg "run.sh" run_headless
if [ "$(. /etc/os-release && echo "$VERSION_CODENAME")" = trixie ]; then
  # the legs above were Debian 13's own: its Wine 10, its GCC 14, run.sh as a newcomer runs it
  echo "== this machine runs Debian 13: its Wine and compilers were the ones above"
else
  echo "== end-to-end tests under Debian 13's Wine 10"
  leg "Debian 13 end to end" scripts/debian13/e2e.sh
  echo "== a newcomer's Debian 13 machine: ./run.sh and the builds with its compilers"
  leg "Debian 13 newcomer" scripts/debian13/newcomer.sh
fi
echo "== end-to-end tests of the 32-bit program"
if [ "$(scripts/e2e-build-dir.sh)" = build/mingw32 ]; then
  leg "32-bit end to end" env ORVEXA_WINE_ARCH=win32 ctest --test-dir build/mingw32 --output-on-failure
  echo "screenshots of the 32-bit program: $PWD/build/mingw32/screenshots/"
else
  # no 32-bit mode here: run them in an emulated machine that has one
  leg "32-bit end to end (emulated)" scripts/vm32/e2e.sh
fi
if [ ${#failed_legs[@]} -gt 0 ]; then
  printf 'test.sh: failed: %s\n' "${failed_legs[@]}" >&2
  exit 1
fi
echo "test.sh: every build and test passed"
