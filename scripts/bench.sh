#!/usr/bin/env bash
# Timings of the window-list walk, one section after another, each ending in
# a short summary with PASS/MISS against its goals. A missed goal is
# reported, not fatal: the script exits 0 unless a section could not run.
#
#   scripts/bench.sh            all sections
#   scripts/bench.sh native     only the named sections
#
# Results (raw logs and JSON) go to $BENCH_OUT (default build/bench).
set -uo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT=${BENCH_OUT:-$ROOT/build/bench}
SECTIONS=(native wine)

mkdir -p "$OUT"

# --- native: Google Benchmark on the simulated desktop ---------------------
# ListWindows against the plain reference (tests/PlainReference.h) on desktops
# of 100, 1,000 and 10,000 windows: first fill, a refresh that changes
# nothing, and a rebuild.
# Goals: at 1,000 windows the list's own cost (ours less the bare walk of the
# same calls) is below 2 us per window in every scenario; ours fills 10,000
# windows at least 100 times faster than the reference.
native_section() {
  echo "== native: ListWindows on the simulated desktop =="
  # The native preset builds with optimisation (RelWithDebInfo).
  if ! { cmake --preset native >"$OUT/native-build.log" 2>&1 &&
         cmake --build --preset native --target listwindows_bench >>"$OUT/native-build.log" 2>&1; }; then
    echo "native: build FAILED (see $OUT/native-build.log)"
    return 1
  fi
  local json=$OUT/native.json
  # Other programs on a small machine move these figures a lot; say how busy
  # it was.
  [ -r /proc/loadavg ] && echo "load average before the run: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs"
  # Repetitions of all sizes are interleaved at random, so that a busy spell
  # on the machine slows every size alike instead of whichever ran in it.
  if ! "$ROOT/build/native/bench/listwindows_bench" --benchmark_out="$json" --benchmark_out_format=json \
       --benchmark_enable_random_interleaving=true >"$OUT/native.log" 2>&1; then
    echo "native: benchmark FAILED (see $OUT/native.log)"
    return 1
  fi
  python3 - "$json" <<'EOF'
import json, sys

SIZES = (100, 1000, 10000)
SCENARIOS = ("first_fill", "refresh", "rebuild")
OWN_GOAL = 2000      # ns per window at 1,000 windows, ours less the bare walk
SPEEDUP_GOAL = 100   # reference / ours, first fill at 10,000 windows

# ns per window by (scenario, implementation, size): the fastest single walk
# of all repetitions ("min" aggregate of best_ns_per_window), since other
# programs on the machine only ever add time. The median of the
# repetitions' mean walks is kept too, to show how busy the machine was.
ns = {}
typical = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    scenario, impl, size = b["run_name"].split("/")[:3]
    key = (scenario, impl, int(size))
    if b.get("run_type") != "aggregate":  # ran once: no aggregates
        ns.setdefault(key, b["best_ns_per_window"])
        typical.setdefault(key, b["ns_per_window"])
    elif b.get("aggregate_name") == "min":
        ns[key] = b["best_ns_per_window"]
    elif b.get("aggregate_name") == "median":
        typical[key] = b["ns_per_window"]

def cell(v):
    return f"{v:>12,.0f}" if v >= 100 else f"{v:>12,.1f}"

def mark(ok):
    return "PASS" if ok else "MISS"

def row_of(values):
    return "".join(cell(v) if v is not None else f"{'-':>12}" for v in values)

print("ns per window (the fastest walk of all repetitions)")
print(f"{'scenario':<11} {'impl':<10}" + "".join(f"{n:>12,}" for n in SIZES))
for s in SCENARIOS:
    for impl in ("ours", "reference"):
        print(f"{s:<11} {impl:<10}" + row_of([ns.get((s, impl, n)) for n in SIZES]))
bare = [ns.get(("walk", "bare", n)) for n in SIZES]
print(f"{'walk':<11} {'bare':<10}" + row_of(bare) + "  (the simulated desktop's own calls)")
print()
print("the list's own cost: ns per window beyond the bare walk")
misses = 0
for s in SCENARIOS:
    own = [ns[(s, "ours", n)] - b if (s, "ours", n) in ns and b is not None else None
           for n, b in zip(SIZES, bare)]
    line = f"{s:<11} {'ours':<10}" + row_of(own)
    ok = own[1] is not None and own[1] < OWN_GOAL
    line += f"  {mark(ok)} (goal at 1,000 < {OWN_GOAL:,})"
    misses += not ok
    print(line)
print()
print("for comparison, ns per window of a mean walk (median of the repetitions)")
for s in SCENARIOS:
    row = [typical.get((s, "ours", n)) for n in SIZES]
    print(f"{s:<11} {'ours':<10}" + row_of(row))
print()
print("speed-up of ours over the reference (reference / ours)")
print(f"{'scenario':<11}" + "".join(f"{n:>12,}" for n in SIZES))
for s in SCENARIOS:
    cells = []
    for n in SIZES:
        o, r = ns.get((s, "ours", n)), ns.get((s, "reference", n))
        cells.append(f"{r / o:>11,.0f}x" if o and r else f"{'-':>12}")
    print(f"{s:<11}" + "".join(cells))
o, r = ns.get(("first_fill", "ours", 10000)), ns.get(("first_fill", "reference", 10000))
if o and r:
    print(f"first fill at 10,000 windows: {r / o:,.0f}x  {mark(r / o >= SPEEDUP_GOAL)} (goal >= {SPEEDUP_GOAL}x)")
    misses += r / o < SPEEDUP_GOAL
else:
    print("first fill at 10,000 windows: no result  MISS")
    misses += 1
print()
print(f"native: {misses} goal(s) missed" if misses else "native: all goals met")
EOF
}

# --- wine: the real program under Wine ---------------------------------------
# Start-up against an empty program with a list view (bench/wine/empty_window.cpp),
# the two started in turn; then, with 1,000 windows of another process listed, a
# refresh (the form invalidated), a repaint from outside (InvalidateRect +
# UpdateWindow) and a rebuild against the literal walk (GetWindow +
# GetWindowInfo + GetWindowTextA) over the same windows in the same round.
# Then a storm: the 1,000 windows retitled 20 times a second, with a window
# made and destroyed and one hidden and shown again on each of their threads
# every round, for 6 s after 3 quiet ones; the program is sent a WM_NULL every
# 20 ms and its CPU time read (GetProcessTimes), and a hook like the
# program's counts the events this Wine delivers. Last a rename storm: 160 of
# the windows each given a new title every round (windows made and destroyed
# beside them, all that Wine 8 tells a hook), for 6 s; the program's rows are
# counted after each answer, and again after the storm and a refresh. Last a
# paint storm: another thread invalidating the form every millisecond for 6 s,
# with a window retitled in it; the program's answers and share of one core,
# and whether that window's row reads its new title after the storm. A timed
# refresh or repaint lasts until a window made just before it has its row
# (on a crowded desktop the program reads it a slice at a time).
# Goals: to a filled list at most 1.2x the empty program (the fastest of ten
# starts each, as load only adds time); refresh and rebuild at most 1.2x the
# literal walk; a repaint from outside at most 0.6x (medians of the rounds);
# in the storm every answer within 100 ms and at most 25% of one core; in the
# rename storm one row a window, during it and after it, each reading its
# window's title, every answer within 100 ms and at most 5% of one core; in the
# paint storm every answer within 100 ms and the list current after it.
wine_section() {
  echo "== wine: the program under Wine, start-up, 1,000 windows and a storm of their events =="
  local build
  build=$("$ROOT/scripts/e2e-build-dir.sh")
  if ! { cmake --preset "${build#build/}" >"$OUT/wine-build.log" 2>&1 &&
         cmake --build --preset "${build#build/}" --target wine_bench empty_window orvexa >>"$OUT/wine-build.log" 2>&1; }; then
    echo "wine: build FAILED (see $OUT/wine-build.log)"
    return 1
  fi
  [ -r /proc/loadavg ] && echo "load average before the run: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs"
  local dir=$ROOT/$build
  ORVEXA_BENCH_FIGURES="$OUT/wine-figures.txt" \
    "$ROOT/bench/wine/run-wine-bench.sh" "$dir/bench/wine/wine_bench.exe" "$dir/bench/wine/empty_window.exe" \
    "$dir/app/orvexa.exe" >"$OUT/wine.log" 2>&1
  local rc=$?
  sed -n '/^== summary/,$p' "$OUT/wine.log"
  return $rc
}

main() {
  local start=$SECONDS status=0 section
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${SECTIONS[@]}")
  for section in "${wanted[@]}"; do
    if ! declare -F "${section}_section" >/dev/null; then
      echo "unknown section: $section (known: ${SECTIONS[*]})"
      status=2
      continue
    fi
    "${section}_section" || status=1
    echo
  done
  echo "bench.sh took $((SECONDS - start)) s; logs and JSON in $OUT"
  exit $status
}

main "$@"
