#!/usr/bin/env bash
# Configures and builds into build/ (the program, its starter data files and
# the tests), printing the time of each phase. TAVK_UNITY_BUILD=ON compiles
# each target's files in batches (what CI does: faster from a cold cache);
# the default compiles file by file, which suits editing. TAVK_JOBS limits
# the parallel compiles. TAVK_BUILD_TYPE picks the CMake build type: the
# developer build keeps debug info (RelWithDebInfo); the test run builds
# Release, the same optimised program without the debug info that costs
# compile and link time.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/timing.sh
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/tavk-ccache}
# Paths below the checkout go into the cache as relative ones, so a second
# clone of the same sources (CI's fresh checkout) finds the first one's work.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)}
# Debug info names the build folder; leaving it out of the key costs only
# the folder name written into a reused object's debug info.
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# Release is built at -O2 like the developer build (CMake's default is -O3),
# so the tests run the same optimised code the shop runs.
timed configure cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${TAVK_BUILD_TYPE:-RelWithDebInfo}" \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_UNITY_BUILD="${TAVK_UNITY_BUILD:-OFF}" >/dev/null
timed build ninja -C build ${TAVK_JOBS:+-j "$TAVK_JOBS"}
