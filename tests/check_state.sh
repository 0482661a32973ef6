#!/usr/bin/env bash
# Every layer keeps its state where a reader sees it; the test fails on what follows.
# 1. A built library that exports a mutable global (an object in a written section) other than
#    its layer's context record (<Layer>_Context, reached through <Layer>()), a hook record or an
#    outside library's record of functions. A function's own static is not reachable by name
#    from elsewhere and is left out, as is a file's own state, which says why it is the file's.
# 2. A header or source that binds a name to a record's field (inline constexpr auto& X = R.X;
#    at namespace scope): the code names the record instead.
# Usage: check_state.sh SOURCE_DIR LAYER=LIBRARY...
set -euo pipefail

hooks=(Variable_World Code_Function_World Code_Constant_World Code_Error_World
  Instance_World Run_Windows Run_Debugger)
function_records=(GLFn)  # platform/d3d8: the OpenGL entry points, looked up once a context exists

source_dir=$1
shift
failed=0

allowed() {
  [[ $1 =~ ^[A-Za-z0-9]+_Context$ ]] && return 0
  local name
  for name in "${hooks[@]}" "${function_records[@]}"; do [ "$1" = "$name" ] && return 0; done
  return 1
}

# The exported objects in written sections, mangled; compiler-made ones (guards, personality
# references, type data, the sanitizers' own) and functions' own statics left out.
loose_globals() {
  # A line: value, seven flag characters (scope, weak, ..., O for an object), section, size, name.
  objdump -t "$1" | awk 'length($0) > 26 {
      flags = substr($0, 18, 7); split(substr($0, 26), rest, " "); section = rest[1]
      exported = substr(flags, 1, 1) ~ /[gu]/ || substr(flags, 2, 1) == "w"
      data = substr(flags, 7, 1) == "O" || section ~ /^\.t(bss|data)/
      written = section ~ /^\.(bss|data|tbss|tdata)/ && section !~ /^\.data\.rel\.ro/
      if (exported && data && written) print $NF }' |
    grep -Ev '^(DW\.ref\.|_ZGV|_ZT[VIST]|_ZZ|__odr_asan\.|__asan|__ubsan|__sancov)' | sort -u || true
}

for pair in "$@"; do
  layer=${pair%%=*}
  library=${pair#*=}
  if [ ! -r "$library" ]; then
    echo "$layer: no library at $library"
    failed=1
    continue
  fi
  loose=()
  while read -r symbol; do
    allowed "$symbol" || loose+=("$symbol")
  done < <(loose_globals "$library")
  for symbol in "${loose[@]}"; do
    echo "$layer: exports the mutable global $(echo "$symbol" | c++filt), outside a context record"
    failed=1
  done
done

aliases=$(cd "$source_dir" && grep -rnE --include='*.h' --include='*.cpp' \
  -e 'constexpr[[:space:]]+auto[[:space:]]*&[[:space:]]*[A-Za-z_][A-Za-z0-9_]*[[:space:]]*=[[:space:]]*[A-Za-z_][A-Za-z0-9_:]*(\.|->)' \
  -e '^[^[:space:]/#].*&[[:space:]]*[A-Za-z_][A-Za-z0-9_]*[[:space:]]*=[[:space:]]*[A-Za-z_][A-Za-z0-9_:]*(\.|->)[A-Za-z_]' \
  --exclude-dir='build*' --exclude-dir='.git' . | sed 's|^\./||' || true)
while IFS= read -r line; do
  [ -z "$line" ] && continue
  echo "an alias name of a record's field: $line"
  failed=1
done <<<"$aliases"
exit $failed
