# Sourced: ctest_summary LOG reads ctest's "N tests failed out of M" line from
# the log into ctest_failed and ctest_total; without that line (ctest did not
# get to its summary) both are 0 and it returns 1.
ctest_summary() {
  local line
  ctest_failed=0 ctest_total=0
  line=$(grep -oE '[0-9]+ tests failed out of [0-9]+' "$1" | tail -n 1) || true
  [ -n "$line" ] || return 1
  read -r ctest_failed _ _ _ _ ctest_total <<< "$line"
}
