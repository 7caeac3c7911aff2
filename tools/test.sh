#!/usr/bin/env bash
# Builds every target and runs every test: tools/test.sh [BUILD_DIR [CMAKE_OPTIONS...]]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
# One compiler job per core, but no more than the memory holds (sanitizer builds of the larger
# test files take well over a gigabyte each).
jobs=$(nproc)
avail_kb=$(awk '/MemAvailable/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
if [ "${avail_kb:-0}" -gt 0 ]; then
  mem_jobs=$(( avail_kb / (1536 * 1024) ))
  [ "$mem_jobs" -lt 1 ] && mem_jobs=1
  [ "$mem_jobs" -lt "$jobs" ] && jobs=$mem_jobs
fi
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j "$jobs"
ctest --test-dir "$dir" -j "$(nproc)" --output-on-failure
