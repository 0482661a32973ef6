#!/usr/bin/env bash
# Formats every C and C++ source file of the repository with .clang-format.
#   scripts/format.sh           rewrites the files in place
#   scripts/format.sh --check   changes nothing; lists the files that are not formatted and fails
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# One version of the formatter: another one wraps some lines differently.
format=clang-format-14
if ! command -v $format >/dev/null; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends $format >/dev/null
fi
files=$(git ls-files '*.cpp' '*.h' '*.c')
if [ "${1:-}" = "--check" ]; then
  unformatted=$(printf '%s\n' $files |
    xargs -P "$(nproc)" -n 20 $format --style=file --dry-run 2>&1 | grep -o '^[^: ]*:[0-9]*:[0-9]*: warning' |
    cut -d: -f1 | sort -u || true)
  if [ -n "$unformatted" ]; then
    printf 'not formatted (run scripts/format.sh):\n' >&2
    printf '  %s\n' $unformatted >&2
    exit 1
  fi
else
  printf '%s\n' $files | xargs -P "$(nproc)" -n 20 $format --style=file -i
fi
