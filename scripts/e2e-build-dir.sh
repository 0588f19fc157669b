#!/usr/bin/env bash
# The build whose program the end-to-end tests run under Wine: the 32-bit one
# where this machine can execute 32-bit code, else the 64-bit build of the
# same sources (some virtual machines have no 32-bit mode at all).
cd "$(dirname "$0")/.."
if /usr/lib/wine/wine --version > /dev/null 2>&1; then
  echo build/mingw32
else
  echo build/mingw64
fi
