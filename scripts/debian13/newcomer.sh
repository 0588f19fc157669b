#!/usr/bin/env bash
# A newcomer's Debian 13 machine, in the Debian 13 root of common.sh: from a
# copy of the sources (no builds), ./run.sh as the README says, then the unit
# tests and the shipped exe built with Debian 13's compilers, and the exe's
# check. Debian 13's GCC 14 and MinGW-w64 12 catch what Debian 12's let pass.
set -euo pipefail
. "$(dirname "$0")/common.sh"
cd "$D13_TREE"
d13_make_root

copy=$(mktemp -d /tmp/orvexa-debian13.XXXXXX)
trap 'rm -rf "$copy"' EXIT
tar -c --exclude=./build --exclude=./dist --exclude=./.git . | tar -x -C "$copy"
d13_run bash -euo pipefail -c '
  cd "$1"
  echo "== Debian 13: ./run.sh ($(g++ --version | head -n 1))"
  ./run.sh
  echo "== Debian 13: unit tests"
  cmake --preset native > /dev/null
  cmake --build --preset native -j "$(nproc)" > build/native.log || { tail -n 30 build/native.log; exit 1; }
  ctest --preset native -j "$(nproc)" | tail -n 3
  echo "== Debian 13: the 32-bit exe"
  cmake --preset mingw32 > /dev/null
  cmake --build --preset mingw32 -j "$(nproc)" --target orvexa > build/mingw32.log ||
    { tail -n 30 build/mingw32.log; exit 1; }
  scripts/check-exe.sh build/mingw32/app/orvexa.exe' - "$copy"
