# Shared by the tools scripts (sourced, from the top of the tree): job counts and the configure
# step. $DM_JOBS, when set, caps every job count (for a machine shared with other builds).

# One job per core, or $DM_JOBS when fewer.
dm_cores() {
  local cores
  cores=$(nproc)
  if [ -n "${DM_JOBS-}" ]; then
    if ! [[ $DM_JOBS =~ ^[1-9][0-9]*$ ]]; then
      echo "DM_JOBS must be a whole number from 1, not '$DM_JOBS'" >&2
      exit 2
    fi
    [ "$DM_JOBS" -lt "$cores" ] && cores=$DM_JOBS
  fi
  echo "$cores"
}

# dm_cores, but no more jobs than the available memory holds at MIB mebibytes each.
dm_jobs() {
  local mib=$1 jobs avail_kb mem_jobs
  jobs=$(dm_cores)
  avail_kb=$(awk '/MemAvailable/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
  if [ "${avail_kb:-0}" -gt 0 ]; then
    mem_jobs=$((avail_kb / (mib * 1024)))
    [ "$mem_jobs" -lt 1 ] && mem_jobs=1
    [ "$mem_jobs" -lt "$jobs" ] && jobs=$mem_jobs
  fi
  echo "$jobs"
}

# A compiler cache keyed on paths relative to the tree, so that a clone elsewhere (CI's fresh
# clone of every run) finds what an earlier one compiled. Settings the user made stand.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

# dm_configure BUILD_DIR [CMAKE_OPTIONS...]: a Ninja build, compiled through ccache when it is
# installed (a build dir that used ccache before is set back to none when it is gone).
dm_configure() {
  local dir=$1 launcher=()
  shift
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  elif grep -qs '^CMAKE_CXX_COMPILER_LAUNCHER:[A-Z]*=ccache$' "$dir/CMakeCache.txt"; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=)
  fi
  cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
}
