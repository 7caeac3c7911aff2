#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs them side by side (one per core, as many as the
# memory holds), each for the same bounded time; fails on any finding.
#   tools/fuzz.sh [SECONDS_PER_TARGET [BUILD_DIR [CMAKE_OPTIONS...]]]
# A target's corpus starts from the seeds its own definition builds (fuzz/*.cpp) and is kept in
# BUILD_DIR/corpus/fuzz_NAME between runs; a finding leaves its input in BUILD_DIR/findings/
# and the target's output in BUILD_DIR/fuzz_NAME.log. Every target runs with a temporary
# directory of its own, inside one made for this run and removed when it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/common.sh
secs=${1:-60}
dir=${2:-build-fuzz}
shift $(($# < 2 ? $# : 2))
if ! [[ $secs =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz.sh: SECONDS_PER_TARGET must be a whole number from 1, not '$secs'" >&2
  exit 2
fi
tools/install_packages.sh ci
dm_configure "$dir" -DCMAKE_CXX_COMPILER=clang++ -DDM_FUZZ=ON "$@"
cmake --build "$dir" -j "$(dm_jobs 1536)" --target fuzz_all
mkdir -p "$dir/corpus" "$dir/findings"

# The targets as the build makes them: one fuzz_NAME per DM_FUZZ_TARGET(NAME).
mapfile -t names < <(sed -n 's/^DM_FUZZ_TARGET(\([a-z0-9_]*\)).*/\1/p' fuzz/*.cpp | sort)
if [ "${#names[@]}" -eq 0 ]; then
  echo "fuzz.sh: no DM_FUZZ_TARGET in fuzz/*.cpp" >&2
  exit 1
fi
# One target per core, 1 GiB of the available memory each: the targets peak at about 450 MB
# (libFuzzer stops one past 2 GiB as a finding).
jobs=$(dm_jobs 1024)
rounds=$(((${#names[@]} + jobs - 1) / jobs))
echo "fuzz.sh: ${#names[@]} targets, ${secs} s each, $jobs at a time (about $((rounds * secs)) s)"

run_dir=$(mktemp -d "${TMPDIR:-/tmp}/dm_fuzz_run.XXXXXX")
# Ends the targets that are still running (by the process ids they left) and the run.
stop() {
  local f
  for f in "$run_dir"/*.pid; do
    [ -e "$f" ] && kill "$(cat "$f")" 2>/dev/null
  done
  wait
  exit 130
}
trap 'rm -rf "$run_dir"' EXIT
trap stop INT TERM

run_target() {
  local name=fuzz_$1 rc=0
  mkdir -p "$dir/corpus/$name" "$run_dir/$name"
  TMPDIR=$run_dir/$name "$dir/$name" -max_total_time="$secs" -print_final_stats=1 \
    -artifact_prefix="$dir/findings/$name-" "$dir/corpus/$name" >"$dir/$name.log" 2>&1 &
  echo "$!" >"$run_dir/$name.pid"
  wait "$!" || rc=$?
  rm -f "$run_dir/$name.pid"
  echo "$rc" >"$run_dir/$name.status"
}

for name in "${names[@]}"; do
  while [ "$(jobs -pr | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$name" &
done
wait

passed=0 failed=0
for name in "${names[@]}"; do
  log="$dir/fuzz_$name.log"
  status=$(cat "$run_dir/fuzz_$name.status" 2>/dev/null || echo "none")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  if [ "$status" = 0 ]; then
    passed=$((passed + 1))
    printf '  %-28s %10s runs %8s/s\n' "fuzz_$name" "${runs:-?}" "${rate:-?}"
  else
    failed=$((failed + 1))
    echo "finding in fuzz_$name (status $status; $log):"
    tail -n 40 "$log"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
