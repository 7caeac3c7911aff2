#!/usr/bin/env bash
# Installs what the program needs (tools/packages.txt), builds it and runs it:
#   tools/run.sh [FOLDER] [-- DUNMARROW_OPTIONS...]
# FOLDER is an unpacked game folder; without one the program runs on the synthetic game folder,
# written into the build tree (build/synthetic_game) the first time and again when its writer
# has changed. The options are --frames 600 unless given after `--` (`--` alone: no frame
# limit). Afterwards it names the log and sums the run up in one line (frames, exit status);
# its own exit status is the program's.
set -euo pipefail
usage() {
  echo "usage: tools/run.sh [FOLDER] [-- DUNMARROW_OPTIONS...]" >&2
  exit 2
}

folder=""
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
  case "$1" in -*) usage ;; esac
  folder=$1
  shift
  # Relative to where the script was called from.
  case "$folder" in /*) ;; *) folder="$PWD/$folder" ;; esac
fi
options=(--frames 600)
if [ $# -gt 0 ]; then
  [ "$1" = "--" ] || usage
  shift
  options=("$@")
fi

cd "$(dirname "$0")/.."
source tools/common.sh
tools/install_packages.sh program

build=$PWD/build
dm_configure "$build"
cmake --build "$build" -j "$(dm_jobs 1536)" --target dunmarrow make_game_folder

if [ -z "$folder" ]; then
  folder=$build/synthetic_game
  if [ ! -e "$folder.stamp" ] || [ "$build/make_game_folder" -nt "$folder.stamp" ]; then
    echo "run.sh: writing the synthetic game folder $folder (its files: $folder.txt)"
    rm -rf "$folder.new"
    "$build/make_game_folder" "$folder.new" >"$folder.txt"
    rm -rf "$folder"
    mv "$folder.new" "$folder"
    touch "$folder.stamp"
  fi
fi

# The log is the first of these written during the run (where the program puts it: beside the
# executable, else in $TMPDIR or /tmp, else on standard error).
started=$(mktemp)
trap 'rm -f "$started"' EXIT
echo "run.sh: $build/dunmarrow ${options[*]} $folder"
status=0
"$build/dunmarrow" "${options[@]}" "$folder" || status=$?

log=""
for f in "$build/dunmarrow.log" "${TMPDIR:-/tmp}/dunmarrow.log"; do
  if [ -n "$(find "$f" -newer "$started" 2>/dev/null)" ]; then
    log=$f
    break
  fi
done
frames="no frame count in the log"
if [ -n "$log" ]; then
  echo "run.sh: log: $log"
  stop=$(grep -o 'stopping after [0-9]* frames' "$log" | tail -n 1 || true)
  [ -n "$stop" ] && frames="${stop#stopping after }"
else
  echo "run.sh: no log file was written (the program logs to standard error when it cannot)"
fi
echo "run.sh: $frames, exit status $status"
exit "$status"
