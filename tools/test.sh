#!/usr/bin/env bash
# Installs what the tests need (tools/packages.txt), builds every target and runs every test:
#   tools/test.sh [BUILD_DIR [CMAKE_OPTIONS...]]
# Without GoogleTest or Google Benchmark it fails at the configure step, rather than pass on a
# build that has no tests.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/common.sh
tools/install_packages.sh tests
dir=${1:-build}
shift || true
dm_configure "$dir" -DDM_REQUIRE_TESTS=ON "$@"
# No more compiler jobs than the memory holds: sanitizer builds of the larger test files take
# well over a gigabyte each.
cmake --build "$dir" -j "$(dm_jobs 1536)"
ctest --test-dir "$dir" -j "$(dm_cores)" --output-on-failure --no-tests=error
