#!/usr/bin/env bash
# Sets up and builds, then runs every test through CTest, headless.
#   SANITIZE=ON scripts/test.sh   runs the same tests on an AddressSanitizer + UBSan build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${SANITIZE:-OFF}" = "ON" ]; then build="$root/build-sanitize"; else build="$root/build"; fi
# Sanitized frames are several times larger: give the stack the room a game's call depth needs.
if [ "${SANITIZE:-OFF}" = "ON" ]; then ulimit -s 65536 2>/dev/null || true; fi
"$root/scripts/setup.sh" "$build"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
# Thread-local storage is not scanned: LeakSanitizer's tracer crashes on the thread-local blocks
# of some library threads at exit. Skipping that scan can only add reports, never hide a leak.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0:use_tls=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 300
