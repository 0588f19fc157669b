#!/usr/bin/env bash
# The program must be one 32-bit Windows executable that needs no DLL beyond
# Windows' own, and stay within its size budget.
set -euo pipefail
exe=$1
fail=0
file -b "$exe" | grep -q '^PE32 executable (GUI) Intel 80386' || { echo "not a 32-bit GUI executable: $(file -b "$exe")"; fail=1; }
dlls=$(i686-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print toupper($3)}' | sort -u)
for dll in $dlls; do
  case $dll in
    KERNEL32.DLL | USER32.DLL | GDI32.DLL | COMCTL32.DLL | MSVCRT.DLL) ;;
    *) echo "needs a DLL that Windows does not ship: $dll"; fail=1 ;;
  esac
done
i686-w64-mingw32-objdump -h "$exe" | grep -q '\.rsrc' || { echo "no resources"; fail=1; }
budget=204800
size=$(stat -c %s "$exe")
[ "$size" -le $budget ] || { echo "$size bytes, over the budget of $budget"; fail=1; }
if [ $fail = 0 ]; then
  echo "1 passed, 0 failed: $(basename "$exe") is PE32, $size bytes (budget $budget), imports only $(echo $dlls | tr ' ' ',')"
else
  echo "0 passed, 1 failed"
fi
exit $fail
