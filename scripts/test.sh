#!/usr/bin/env bash
# The whole test suite: installs what the tests need, builds (unity batches,
# like CI), and runs every test on SQLite and on PostgreSQL, printing the
# time of each phase (CTest prints each entry's) and the five slowest
# entries.
# The PostgreSQL server: TAVK_PG if set; else the test cluster of
# TAVK_PG_DIR/TAVK_PG_PORT (default /tmp/tavk-pg, 55432) if it is running
# (left as it is); else that cluster is started for this run, and as it is
# the run's own the tests keep their databases (TAVK_PG_THROWAWAY=1: a drop
# costs a checkpoint) and the cluster is stopped and deleted at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/timing.sh
all_start=$(date +%s)
timed install scripts/install-deps.sh test
TAVK_UNITY_BUILD=${TAVK_UNITY_BUILD:-ON} TAVK_BUILD_TYPE=${TAVK_BUILD_TYPE:-Release} scripts/build.sh
if [ -z "${TAVK_PG:-}" ]; then
  if ! TAVK_PG="$(scripts/start-test-pg.sh --running)"; then
    trap 'scripts/start-test-pg.sh --stop' EXIT
    TAVK_PG="$(timed postgres scripts/start-test-pg.sh)"
    export TAVK_PG_THROWAWAY=1
  fi
fi
export TAVK_PG
rc=0
ctest_log=$(mktemp)
(cd build && timed tests ctest --output-on-failure -j "${TAVK_JOBS:-$(nproc)}" --timeout 900 | tee "$ctest_log") || rc=$?
echo "== slowest entries" >&2
grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: ' "$ctest_log" | sed -E 's/^.*Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec.*$/\2 s  \1/' |
  sort -rn | head -5 >&2 || true
rm -f "$ctest_log"
echo "== total      $(($(date +%s) - all_start)) s" >&2
exit $rc
