#!/usr/bin/env bash
# Builds every libFuzzer target with clang (AddressSanitizer + UBSan) into build-fuzz/, with its
# seed corpus, then runs each for FUZZ_SECONDS seconds (default 30) on that corpus. A crash, a
# hang (an input past FUZZ_TIMEOUT seconds, default 10), a leak or a sanitizer report fails the
# run, after every target has had its turn.
#   scripts/fuzz.sh [TARGET...]   only the named targets (fuzz_ini, ...)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds=${FUZZ_SECONDS:-30}
timeout=${FUZZ_TIMEOUT:-10}
"$root/scripts/setup.sh" "$build" -DRUNNER_FUZZ=ON -DRUNNER_BUILD_TESTS=OFF -DRUNNER_BUILD_BENCH=OFF

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
# The targets write every input to a file: in memory when the machine offers it.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0:use_tls=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for corpus in "$build"/corpus/*/; do targets+=("fuzz_$(basename "$corpus")"); done
fi
mkdir -p "$build/artifacts"
failed=()
for target in "${targets[@]}"; do
  seeds="$build/corpus/${target#fuzz_}"
  work="$build/work/${target#fuzz_}"  # what the run finds, apart from the seeds
  rm -rf "$work"
  mkdir -p "$work"
  log="$build/work/${target#fuzz_}.log"
  if ! "$build/bin/$target" -max_total_time="$seconds" -timeout="$timeout" -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$target-" "$work" "$seeds" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz: $target failed (log: $log)"
    failed+=("$target")
    continue
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "fuzz: $target ran $runs inputs in $seconds s from $(ls "$seeds" | wc -l) seeds: no crash, hang or sanitizer report"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]}"
  exit 1
fi
