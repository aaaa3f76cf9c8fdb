#!/usr/bin/env bash
# A newcomer's first command: install what is needed, build, make the
# starter data files and start the program on the embedded database.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
scripts/build.sh
exec build/tavk
