#!/usr/bin/env bash
# Installs what is missing, builds every build and runs every test.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

. scripts/setup.sh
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
echo "== end-to-end tests under Wine"
e2e=$(scripts/e2e-build-dir.sh)
ctest --test-dir "$e2e" --output-on-failure
echo "screenshots of the running program: $PWD/$e2e/screenshots/"
