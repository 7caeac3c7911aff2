#!/usr/bin/env bash
# Fails when a C++ source of the tree deviates from .clang-format (Debian's clang-format); the
# files are checked in batches side by side, one clang-format per core.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/common.sh
if ! command -v clang-format >/dev/null 2>&1; then
  echo "check_format.sh: no clang-format (Debian: clang-format)" >&2
  exit 1
fi
status=0
out=$(git ls-files -z '*.cpp' '*.h' |
  xargs -0 -r -n 32 -P "$(dm_cores)" clang-format --dry-run --Werror 2>&1 >/dev/null) || status=$?
[ "$status" -eq 0 ] && exit 0
# clang-format names each place to change as "FILE:LINE:COLUMN: error: ...".
bad=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$out" |
  sort -u)
if [ -z "$bad" ]; then
  echo "$out" >&2
  exit 1
fi
while IFS= read -r f; do echo "not formatted: $f (clang-format -i $f)"; done <<<"$bad"
exit 1
