#!/usr/bin/env bash
# Usage: run-e2e.sh EXE SCREENSHOT_PNG [ARGS...]
# Runs one end-to-end test program in Wine's virtual desktop on a headless X
# server of its own. When the program prints a line "SCREENSHOT-READY", the
# screen is saved to SCREENSHOT_PNG and the file named by --shot-flag is made,
# so that the program goes on. A line "X-INPUT N ARGS" runs `xdotool ARGS` on
# the X server (keys typed as on a keyboard) and then makes that file's name
# with ".inputN" added. ORVEXA_E2E_SYSTEM_DLLS (paths, space-separated) names
# DLLs of the test's own that stand in for the system's for this run: each is
# put in the prefix's system folder for the program's bitness and loaded as
# native (WINEDLLOVERRIDES), and what it replaced comes back at the end.
# Exits with the program's result.
set -u
[ $# -ge 2 ] || { echo "usage: $0 EXE SCREENSHOT_PNG [ARGS...]" >&2; exit 2; }
exe=$(realpath "$1")
shot=$(realpath -m "$2")
shift 2
# a run of the same build under another Wine keeps its pictures apart
[ -n "${ORVEXA_SHOTS:-}" ] && shot="$ORVEXA_SHOTS/$(basename "$shot")"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=wine-env.sh
source "$here/wine-env.sh"

# The system folder the test's own bitness loads from: a 64-bit prefix keeps
# its 32-bit DLLs in syswow64. The PE header's machine: 014c is i386.
system_dir() {
  local pe machine
  pe=$(od -An -tu4 -j60 -N4 "$exe" | tr -d ' ')
  machine=$(od -An -tx2 -j$((pe + 4)) -N2 "$exe" | tr -d ' ')
  if [ "$ORVEXA_WINE_ARCH" != win32 ] && [ "$machine" = 014c ]; then
    echo "$WINEPREFIX/drive_c/windows/syswow64"
  else
    echo "$WINEPREFIX/drive_c/windows/system32"
  fi
}

# The prefix is shared: a DLL replaced for a run waits beside it as
# NAME.orvexa-saved, and comes back after it, also after a run that was killed.
restore_system_dlls() {
  local saved
  for saved in "$WINEPREFIX"/drive_c/windows/{system32,syswow64}/*.orvexa-saved; do
    [ -e "$saved" ] && mv -f "$saved" "${saved%.orvexa-saved}"
  done
  return 0
}

put_system_dlls() {
  local dir dll name
  dir=$(system_dir)
  for dll in ${ORVEXA_E2E_SYSTEM_DLLS:-}; do
    name=$(basename "$dll")
    [ -e "$dir/$name" ] && cp -p "$dir/$name" "$dir/$name.orvexa-saved"
    cp "$dll" "$dir/$name" || return 1
    WINEDLLOVERRIDES="$WINEDLLOVERRIDES;${name%.dll}=n"
    echo "run-e2e: $name stands in for the system's in $dir, loaded as native"
  done
}

work=$(mktemp -d)
wine_env_up || exit 1
trap 'restore_system_dlls; wine_env_down; rm -rf "$work"' EXIT
restore_system_dlls
put_system_dlls || exit 1

log="$work/run.log"
flag="$work/shot.done"
mkdir -p "$(dirname "$shot")"
# the program sees Unix paths through drive Z:
wine_desktop_run "$exe" --shot-flag "Z:${flag//\//\\}" "$@" > "$log" 2>&1
# a slow machine stretches this limit by the same factor as the waits in the tests
deadline=$((SECONDS + ${ORVEXA_E2E_TIMEOUT:-300} * ${ORVEXA_TIME_SCALE:-1}))
shown=0
typed=0
while kill -0 "$WINE_RUN_PID" 2> /dev/null; do
  while read -r _ n args; do
    [ "$n" -gt "$typed" ] 2> /dev/null || continue
    # shellcheck disable=SC2086  # the program's words are xdotool's arguments
    xdotool ${args%$'\r'} || echo "run-e2e: xdotool ${args%$'\r'} failed" >&2
    typed=$n
    touch "$flag.input$n"
  done < <(grep -a '^X-INPUT ' "$log")
  if [ ! -e "$flag" ] && grep -q '^SCREENSHOT-READY' "$log"; then
    wine_screenshot "$shot"
    touch "$flag"
  fi
  # stream the log as it grows, so a slow run shows where it is
  lines=$(wc -l < "$log")
  if [ "$lines" -gt "$shown" ]; then
    tail -n "+$((shown + 1))" "$log" | head -n "$((lines - shown))"
    shown=$lines
  fi
  if [ $SECONDS -ge $deadline ]; then
    echo "run-e2e: timed out, killing" >&2
    "$WINESERVER" -k
    break
  fi
  sleep 0.1
done
wait "$WINE_RUN_PID"
rc=$?
[ -e "$flag" ] || wine_screenshot "$shot"
tail -n "+$((shown + 1))" "$log"
if [ $rc -eq 0 ] && ! grep -qE '^[0-9]+ passed, 0 failed' "$log"; then
  echo "run-e2e: exit code 0 but no 'N passed, 0 failed' line" >&2
  rc=1
fi
exit $rc
