#!/usr/bin/env bash
# Runs every end-to-end test of build/mingw32 (the shipped 32-bit orvexa.exe
# and the 32-bit test programs) under 32-bit Wine in an emulated x86-64
# machine, for hosts that cannot execute 32-bit code. The first run makes the
# guest image (see image.sh). Screenshots land in build/mingw32/screenshots/.
set -euo pipefail
. "$(dirname "$0")/common.sh"
cd "$VM32_TREE"
. scripts/setup.sh
. scripts/ctest-summary.sh
install_missing vm32
# the emulated machine runs Wine some 5-10 times slower: one factor for every wait
scale=${ORVEXA_TIME_SCALE:-10}
limit=${ORVEXA_VM32_LIMIT:-3600}

cmake --preset mingw32 -DORVEXA_TIME_SCALE="$scale" > /dev/null
cmake --build --preset mingw32 -j "$(nproc)" > /dev/null
img=$("$VM32_DIR/image.sh")

log=$(mktemp)
trap 'rm -f "$log"' EXIT
set +e
"$VM32_DIR/boot.sh" "$img" "$VM32_DIR/guest-e2e.sh" "$limit" ORVEXA_TIME_SCALE="$scale" | tee "$log"
rc=${PIPESTATUS[0]}
set -e
ctest_summary "$log" || true
total=$ctest_total failed=$ctest_failed
# a guest that failed before or after the tests fails the run as a whole
if [ "$rc" -ne 0 ] && [ "$failed" -eq 0 ]; then failed=$((total > 0 ? total : 1)); fi
passed=$((total > failed ? total - failed : 0))
echo "32-bit end-to-end tests in the emulated machine: $passed passed, $failed failed"
echo "screenshots of the 32-bit program: $VM32_TREE/build/mingw32/screenshots/"
exit "$rc"
