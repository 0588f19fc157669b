#!/usr/bin/env bash
# Usage: run-wine-bench.sh BENCH_EXE EMPTY_EXE ORVEXA_EXE [BENCH_ARGS...]   e.g. --windows 1000 --reps 15
# Runs the Wine timing program (built elsewhere; this script builds nothing) in the end-to-end
# tests' Wine environment, then repeats its goal lines at the end.
# ORVEXA_WINE_PREFIX picks the Wine prefix (see tests/e2e/README.txt); ORVEXA_BENCH_SHOT the
# screenshot file (default: a temporary one, removed afterwards); ORVEXA_BENCH_FIGURES a file
# that gets the "FIGURE name value" lines alone.
set -u
[ $# -ge 3 ] || { echo "usage: $0 BENCH_EXE EMPTY_EXE ORVEXA_EXE [BENCH_ARGS...]" >&2; exit 2; }
bench=$(realpath "$1")
empty=$(realpath "$2")
orvexa=$(realpath "$3")
shift 3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
e2e="$here/../../tests/e2e"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shot=${ORVEXA_BENCH_SHOT:-$work/wine_bench.png}
log="$work/bench.log"
# making 1,000 windows under Wine takes a while
export ORVEXA_E2E_TIMEOUT=${ORVEXA_E2E_TIMEOUT:-900}

"$e2e/run-e2e.sh" "$bench" "$shot" "$@" "$empty" "$orvexa" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}

[ -n "${ORVEXA_BENCH_FIGURES:-}" ] && grep -E '^FIGURE ' "$log" > "$ORVEXA_BENCH_FIGURES"
echo
echo "== summary"
grep -E '^(GOAL |     )' "$log"
grep -E '^[0-9]+ passed, [0-9]+ failed' "$log" | tail -n 1
exit "$rc"
