#!/usr/bin/env bash
# Runs the libFuzzer targets of fuzz/ from the sanitizer build (build-sanitize/, clang with
# AddressSanitizer and UBSan: the build of SANITIZE=ON scripts/test.sh), which this sets up first.
#
#   scripts/fuzz.sh [TARGET...]
#     CI's step: each target (fuzz_ini, ...; all by default) runs a fixed number of inputs from a
#     fixed seed on the corpus that the build makes (fuzz/seeds/NAME/ and what the seed programs
#     write), with its dictionary fuzz/dicts/NAME.dict where there is one. The same commit gives
#     the same result and the same figures: inputs run, coverage (edges), features and corpus size.
#   scripts/fuzz.sh --explore SECONDS [TARGET...]
#     A developer's long pass, before stopping: each target for SECONDS by the clock from a random
#     seed, on its corpus and what earlier passes kept in build-sanitize/fuzz/work/NAME/, which
#     keeps what this one finds. Without targets named, or with script_fuzz named, the script
#     fuzzer of the same build runs as well, for SECONDS from a random seed, with its findings in
#     build-sanitize/fuzz/work/script_fuzz/findings/. A found input goes into fuzz/seeds/NAME/
#     (a script fuzzer's case into tests/fixtures/script_fuzz/) with its fix, as a regression case.
#
# A crash, a hang (an input past FUZZ_TIMEOUT seconds, default 25; a game of the script fuzzer
# that takes no window messages for as long), a leak, a sanitizer report or memory past
# libFuzzer's 2,048 MB fails the run, after every target has had its turn; the input lands in
# build-sanitize/fuzz/artifacts/ (rerun it with build-sanitize/bin/fuzz_NAME FILE), the log in
# build-sanitize/fuzz/NAME.log. FUZZ_JOBS targets run at once (default: one per core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-sanitize"
explore=""
if [ "${1:-}" = "--explore" ]; then
  explore=${2:?"usage: scripts/fuzz.sh --explore SECONDS [TARGET...]"}
  shift 2
fi
timeout=${FUZZ_TIMEOUT:-25}
jobs=${FUZZ_JOBS:-$(nproc)}
SANITIZE=ON "$root/scripts/setup.sh" "$build"

# CI's inputs per target: about 20 s of one core each.
declare -A runs=([container]=30000 [dplay]=600000 [ds_read]=200000 [ini]=40000 [model]=200000
                 [picture]=15000 [save]=1500 [text]=200000)

export SDL_VIDEODRIVER=dummy SANITIZE=ON
. "$root/scripts/headless-env.sh"
# The targets write every input to a file: in memory when the machine offers it.
if [ -z "${TMPDIR:-}" ]; then
  TMPDIR=/tmp
  [ -w /dev/shm ] && TMPDIR=/dev/shm
  export TMPDIR
fi

# CI's runs put the code, the libraries and the stack at the same addresses each time, where the
# system allows it: some of the engine's code (the standard library's strings, memory it maps)
# branches on where things lie, and would not cover the same from one run to the next.
fixed=()
if [ -z "$explore" ]; then
  if setarch -R true 2>/dev/null; then
    fixed=(setarch -R)
  else
    echo "fuzz: this system keeps addresses random: the figures may vary a little from run to run"
  fi
fi

out="$build/fuzz"
mkdir -p "$out/artifacts"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for corpus in "$build"/corpus/*/; do targets+=("fuzz_$(basename "$corpus")"); done
  [ -z "$explore" ] || targets+=(script_fuzz)
fi

# Runs one target and writes its line of figures, or of failure, to $out/NAME.result.
fuzz_one() {
  local target=$1 name=${1#fuzz_} log="$out/${1#fuzz_}.log" work options=() launch=()
  if [ "$target" = script_fuzz ]; then
    if [ -z "$explore" ]; then
      echo "fuzz: script_fuzz FAILED: it runs only in an exploration (--explore)" >"$out/$name.result"
    else
      # From a random seed, as libFuzzer's explorations, with its findings beside theirs and the
      # same bound on a hang: a game of the sanitizer build on a busy machine may well take its
      # window messages less often than the fuzzer's own bound allows.
      local seed=$SRANDOM work="$out/work/script_fuzz" summary
      if "$build/bin/script_fuzz" --seconds "$explore" --seed "$seed" --hang "$timeout" \
        --out "$work" >"$log" 2>&1; then
        summary=$(grep -a '^script_fuzz: [0-9]* programs' "$log" | tail -n 1)
        echo "fuzz: script_fuzz from seed $seed ran ${summary#script_fuzz: }: no failure" \
          >"$out/$name.result"
      else
        echo "fuzz: script_fuzz FAILED (findings in $work/findings, log: $log)" >"$out/$name.result"
      fi
    fi
    return
  fi
  # Every path the fuzzer gets is relative to $out, and its environment holds only what it needs,
  # so both are the same in any clone: a longer path would move the fuzzer's memory and with it
  # the engine's, whose code compares addresses in places (the standard library's strings do) and
  # would not cover the same from one clone to the next.
  local seeds="../corpus/$name" dict="../../fuzz/dicts/$name.dict"
  [ -f "$out/$dict" ] && options+=(-dict="$dict")
  if [ -n "$explore" ]; then
    work="work/$name"
    options+=(-max_total_time="$explore")
  else
    work="ci/$name"
    rm -rf "${out:?}/$work"
    # Mutations drawn from the values that the code compares would follow names that hold the
    # process id (the engine's temporary files): CI's runs leave them out.
    options+=(-seed=1 -runs="${runs[$name]:-20000}" -reload=0 -use_cmp=0 -use_memmem=0)
    launch=("${fixed[@]}")
  fi
  mkdir -p "$out/$work"
  # The files an input becomes lie in a folder of this run's own in TMPDIR, which the target
  # reaches through a link beside its corpus: the path it sees is the same in every run and clone,
  # whatever TMPDIR is and whatever else runs. The same folder is the target's TMPDIR, where the
  # game data's reader makes its temporary folder, which no other run can take.
  local files="$work.files" private
  private=$(mktemp -d "$TMPDIR/fuzz_$name.XXXXXX")
  rm -rf "${out:?}/$files"
  ln -s "$private" "$out/$files"
  if (cd "$out" && env -i HOME="$HOME" TMPDIR="$private" XDG_CONFIG_HOME="$XDG_CONFIG_HOME" \
      FUZZ_FILES="$files" \
      SDL_VIDEODRIVER="$SDL_VIDEODRIVER" SDL_AUDIODRIVER="$SDL_AUDIODRIVER" \
      ALSOFT_DRIVERS="$ALSOFT_DRIVERS" UBSAN_OPTIONS="$UBSAN_OPTIONS" \
      LSAN_OPTIONS="${LSAN_OPTIONS//$root\//../../}" \
      "${launch[@]}" "../bin/$target" "${options[@]}" -timeout="$timeout" -print_final_stats=1 \
      -artifact_prefix="artifacts/$target-" "$work" "$seeds") >"$log" 2>&1; then
    # The last status line: "#RUNS DONE cov: EDGES ft: FEATURES corp: INPUTS/SIZE ...".
    local done
    done=$(grep -a 'DONE .* cov: ' "$log" | tail -n 1 || true)
    echo "fuzz: $target ran $(sed -n 's/^stat::number_of_executed_units: *//p' "$log") inputs," \
      "coverage $(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done") edges" \
      "and $(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$done") features, corpus" \
      "$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$done") inputs from $(ls "$out/$seeds" | wc -l)" \
      "seeds: no failure" >"$out/$name.result"
  else
    echo "fuzz: $target FAILED (log: $log)" >"$out/$name.result"
  fi
  rm -rf "$private" "${out:?}/$files"
}

for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  rm -f "$out/${target#fuzz_}.result"
  fuzz_one "$target" &
done
wait
failed=()
for target in "${targets[@]}"; do
  result="$out/${target#fuzz_}.result"
  [ -s "$result" ] || echo "fuzz: $target FAILED: it gave no figures" >"$result"
  cat "$result"
  if grep -q FAILED "$result"; then
    tail -n 40 "$out/${target#fuzz_}.log"
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]}"
  exit 1
fi
