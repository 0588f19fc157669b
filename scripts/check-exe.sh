#!/usr/bin/env bash
# The program must be one 32-bit Windows executable that needs no DLL beyond
# Windows' own, stay within its size budget, and keep the README's promise of
# the Windows it runs on: its header asks for no newer Windows, and it imports
# only the functions reviewed in scripts/imports.txt, none newer either.
set -euo pipefail
exe=$1
list=$(dirname "$0")/imports.txt
fail=0

# The promise: Windows XP (NT 5.1) and later, for the exe that ships, made
# with Debian 12's MinGW-w64 (GCC 12). Since GCC 13, libgcc's thread support,
# which libstdc++ pulls in for its exceptions, imports GetThreadId and the
# condition variables, which came with Vista: an exe made with Debian 13's
# GCC 14 runs on Vista and later, and release.sh makes no release with it.
# The budget is the compiler's too: GCC 14 links more of its C++ runtime.
nt_version=5.1
order=(NT4 2000 XP Vista 7 8 8.1 10)  # Windows versions, oldest first
gcc_major=$(i686-w64-mingw32-g++ -dumpversion | grep -oE '^[0-9]+')  # "12-win32", "14-win32"
if [ "$gcc_major" -le 12 ]; then
  oldest=XP budget=204800
else
  oldest=Vista budget=245760
fi

# read from the PE header itself, as objdump prints it
header=$(i686-w64-mingw32-objdump -p "$exe")
field() { awk -v f="$1" '$1 == f {print $2 + 0; exit}' <<< "$header"; }
magic=$(awk '$1 == "Magic" {print $2; exit}' <<< "$header")
gui=$(awk '$1 == "Subsystem" {print $2 + 0; exit}' <<< "$header")
machine=$(i686-w64-mingw32-objdump -f "$exe" | awk '/file format/ {print $NF; exit}')
[ "$magic" = 010b ] && [ "$machine" = pei-i386 ] && [ "$gui" = 2 ] ||
  { echo "not a 32-bit GUI executable: format $machine, magic $magic, subsystem $gui"; fail=1; }
os=$(field MajorOSystemVersion).$(field MinorOSystemVersion)
subsystem=$(field MajorSubsystemVersion).$(field MinorSubsystemVersion)
[ "$os" = $nt_version ] || { echo "the header's OS version is $os, not $nt_version (XP)"; fail=1; }
[ "$subsystem" = $nt_version ] || { echo "the header's subsystem version is $subsystem, not $nt_version (XP)"; fail=1; }

dlls=$(awk '/DLL Name:/ {print toupper($3)}' <<< "$header" | sort -u)
for dll in $dlls; do
  case $dll in
    KERNEL32.DLL | USER32.DLL | GDI32.DLL | COMCTL32.DLL | MSVCRT.DLL) ;;
    *) echo "needs a DLL that Windows does not ship: $dll"; fail=1 ;;
  esac
done

# DLL!Function for every import (#ordinal where there is no name)
# binutils 2.40 (Debian 12) prints "vma hint name" or "vma ordinal"; 2.44
# (Debian 13) has an ordinal column: "vma <none> hint name" or "vma ordinal hint"
imports=$(awk '/DLL Name:/ {dll = toupper($3); next}
               dll && /^\tvma:/ {ordinal_column = /Ordinal/; next}
               dll && /^\t[0-9a-f]+[\t ]/ {
                 if (ordinal_column) name = ($2 == "<none>" ? $4 : "#" $2)
                 else name = (NF >= 3 ? $3 : "#" $2)
                 print dll "!" name}' <<< "$header" | sort -u)
rank() { local i; for i in "${!order[@]}"; do [ "${order[$i]}" = "$1" ] && { echo "$i"; return; }; done; echo 99; }
limit=$(rank $oldest)
declare -A since
while read -r name windows; do since[$name]=$windows; done < <(grep -v '^#' "$list" | grep .)
count=0
for import in $imports; do
  count=$((count + 1))
  if [ -z "${since[$import]:-}" ]; then
    echo "imports $import, which $list does not list: check the oldest Windows that has it, then add it"
    fail=1
  elif [ "$(rank "${since[$import]}")" -gt "$limit" ]; then
    echo "imports $import, which needs Windows ${since[$import]}: newer than the promised $oldest"
    fail=1
  fi
done
stale=$(comm -23 <(printf '%s\n' "${!since[@]}" | sort) <(echo "$imports"))
[ -z "$stale" ] || echo "note: $list lists what is no longer imported: $(echo $stale)"

i686-w64-mingw32-objdump -h "$exe" | grep -q '\.rsrc' || { echo "no resources"; fail=1; }
size=$(stat -c %s "$exe")
[ "$size" -le $budget ] || { echo "$size bytes, over the budget of $budget"; fail=1; }
if [ $fail = 0 ]; then
  echo "1 passed, 0 failed: $(basename "$exe") is PE32, $size bytes (budget $budget for GCC $gcc_major), for Windows $oldest and later" \
       "(OS and subsystem version $nt_version), imports $count reviewed functions from $(echo $dlls | tr ' ' ',')"
else
  echo "0 passed, 1 failed"
fi
exit $fail
