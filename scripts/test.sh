#!/usr/bin/env bash
# Sets up and builds, then runs every test through CTest, headless.
#   scripts/test.sh [cmake args...]   the arguments go to the configuration (scripts/setup.sh),
#                                 as CI's -DRUNNER_BUILD_BENCH=OFF, which leaves the benchmarks out.
#   SANITIZE=ON scripts/test.sh   runs the same tests on clang's AddressSanitizer + UBSan build in
#                                 build-sanitize/ (which holds the fuzz targets too).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${SANITIZE:-OFF}" = "ON" ]; then build="$root/build-sanitize"; else build="$root/build"; fi
"$root/scripts/setup.sh" "$build" "$@"
. "$root/scripts/headless-env.sh"
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 300
