#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time; fails on any finding.
#   tools/fuzz.sh [SECONDS_PER_TARGET [BUILD_DIR]]
# A target's corpus starts from the seeds its own definition builds (fuzz/*.cpp) and is kept in
# BUILD_DIR/corpus/NAME between runs; a finding leaves its input in BUILD_DIR/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-60}
dir=${2:-build-fuzz}
cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DDM_FUZZ=ON >/dev/null
cmake --build "$dir" -j "$(nproc)" --target fuzz_all
mkdir -p "$dir/corpus" "$dir/findings"
status=0
for exe in "$dir"/fuzz_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  mkdir -p "$dir/corpus/$name"
  echo "== $name (${secs}s)"
  if ! "$exe" -max_total_time="$secs" -print_final_stats=1 -artifact_prefix="$dir/findings/$name-" \
      "$dir/corpus/$name" >"$dir/$name.log" 2>&1; then
    echo "finding in $name:"; tail -40 "$dir/$name.log"; status=1
  fi
  grep -E "stat::(number_of_executed_units|average_exec_per_sec)" "$dir/$name.log" || true
done
exit $status
