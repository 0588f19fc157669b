#!/usr/bin/env bash
# Runs the end-to-end suite under Debian 13's Wine 10: the 64-bit one, and the
# 32-bit one too where this machine runs 32-bit code. The tests run in the
# Debian 13 root of common.sh; the tree is bind-mounted at its own path, so
# the builds made here are used as they are.
set -euo pipefail
. "$(dirname "$0")/common.sh"
cd "$D13_TREE"
tree=$PWD
. scripts/ctest-summary.sh

builds=(build/mingw64)
[ "$(scripts/e2e-build-dir.sh)" = build/mingw32 ] && builds+=(build/mingw32)
d13_make_root

out=$(mktemp)
trap 'rm -f "$out"' EXIT
rc=0
for build in "${builds[@]}"; do
  arch=win64
  [ "$build" = build/mingw32 ] && arch=win32
  wine=$(d13_run /usr/lib/wine/wine64 --version)
  echo "== end-to-end tests of $build under $wine in Debian 13"
  d13_run ORVEXA_WINE_ARCH=$arch ORVEXA_SHOTS="$tree/$build/screenshots-debian13" \
    ctest --test-dir "$tree/$build" --output-on-failure | tee "$out" || rc=1
  # ctest's own summary, in the words of the test programs' last line
  if ctest_summary "$out"; then
    echo "$build under $wine: $((ctest_total - ctest_failed)) passed, $ctest_failed failed"
  fi
  echo "screenshots: $tree/$build/screenshots-debian13/"
done
exit "$rc"
