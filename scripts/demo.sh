#!/usr/bin/env bash
# Sets up and builds the runner and gamepack (scripts/setup.sh), packs the demo game of
# examples/demo and plays it.
# The game runs in build/demo/, so its saved game (F5 saves, F6 loads) lands there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
TARGETS="runner gamepack" "$root/scripts/setup.sh" "$build"

mkdir -p "$build/demo"
"$build/bin/gamepack" "$root/examples/demo" -o "$build/demo/demo"
cd "$build/demo"
exec ./demo
