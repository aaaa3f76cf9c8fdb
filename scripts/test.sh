#!/usr/bin/env bash
# The whole test suite: installs what the tests need, builds, starts a
# throw-away PostgreSQL on loopback and runs every test on SQLite and on
# PostgreSQL.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
scripts/build.sh
if [ -z "${TAVK_PG:-}" ]; then
  TAVK_PG="$(scripts/start-test-pg.sh)"
fi
export TAVK_PG
cd build
ctest --output-on-failure -j "$(nproc)" --timeout 900
