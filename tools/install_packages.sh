#!/usr/bin/env bash
# Installs the Debian packages of tools/packages.txt that a group needs and the machine lacks,
# saying first which ones and why; does nothing when every one is there.
#   tools/install_packages.sh program|tests|ci
# Installing takes root: the script runs apt-get itself as root, else through sudo.
set -euo pipefail
list="$(cd "$(dirname "$0")" && pwd)/packages.txt"

case "${1-}" in
  program) groups=(program) what="the program's build needs" ;;
  tests) groups=(program tests) what="the tests need" ;;
  ci) groups=(program tests ci) what="CI needs" ;;
  *)
    echo "usage: $0 program|tests|ci" >&2
    exit 2
    ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  echo "install_packages: no dpkg/apt-get here: not checking the packages (tools/packages.txt" \
    "lists what $what under Debian's names)" >&2
  exit 0
fi

in_groups() {
  local g
  for g in "${groups[@]}"; do [ "$g" = "$1" ] && return 0; done
  return 1
}
installed() { [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]; }
# The major version of the clang on the PATH (empty without one).
clang_major() { clang -dumpversion 2>/dev/null | cut -d. -f1 || true; }

# Fills `missing` and `reasons` with the group's packages that are not installed. A package
# named after clang's version is known only once clang is there: `deferred` says one waits.
find_missing() {
  missing=() reasons=() deferred=0
  local group pkg reason major
  while read -r group pkg reason; do
    case "$group" in "" | "#"*) continue ;; esac
    in_groups "$group" || continue
    if [[ $pkg == *"{clang}"* ]]; then
      major=$(clang_major)
      if [ -z "$major" ]; then
        deferred=1
        continue
      fi
      pkg=${pkg//"{clang}"/$major}
    fi
    installed "$pkg" || {
      missing+=("$pkg")
      reasons+=("$reason")
    }
  done <"$list"
}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "install_packages: installing needs root, and there is no sudo: as root, run" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
  fi
}

updated=0
install_missing() {
  local i
  echo "install_packages: installing what $what from Debian's packages:"
  for i in "${!missing[@]}"; do printf '  %-24s %s\n' "${missing[$i]}" "${reasons[$i]}"; done
  if [ "$updated" -eq 0 ]; then
    as_root apt-get -q update
    updated=1
  fi
  # Waits for another apt run's lock rather than failing at once.
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=600 \
    install --no-install-recommends "${missing[@]}"
}

find_missing
[ "${#missing[@]}" -gt 0 ] && install_missing
# A package named after clang's version, now that clang is there.
if [ "$deferred" -eq 1 ]; then
  find_missing
  if [ "$deferred" -eq 1 ]; then
    echo "install_packages: clang -dumpversion names no version: cannot choose clang's runtime" \
      "package" >&2
    exit 1
  fi
  [ "${#missing[@]}" -gt 0 ] && install_missing
fi
exit 0
