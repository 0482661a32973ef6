#!/usr/bin/env bash
# Times the seven script workloads of a packed game against their Lua twin under lua5.4 and
# luajit -joff, the three sides alternating for RUNS rounds, and prints each side's best and
# median per workload with the ratios of the bests.
#   bench/scripts_versus.sh [WORKLOADS_DIR]   (default ../shared/bench/scripts beside the project
#   root; RUNS=5 rounds)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(cd "${1:-$root/../shared/bench/scripts}" && pwd)
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/build/bin/gamepack" "$dir" -o "$work/game" >/dev/null
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null XDG_CONFIG_HOME="$work"
for ((r = 0; r < runs; r++)); do
  (cd "$work" && ./game >/dev/null 2>&1 && sed 's/^/ours /' perf.txt) >>"$work/all"
  lua5.4 "$dir/twin.lua" | sed 's/^/lua /' >>"$work/all"
  luajit -joff "$dir/twin.lua" | sed 's/^/luajit /' >>"$work/all"
done
python3 - "$work/all" <<'EOF'
import sys, statistics, math
t = {}
for line in open(sys.argv[1]):
    side, name, ms = line.split()
    t.setdefault(name, {}).setdefault(side, []).append(float(ms))
print(f"{'workload':16}{'ours':>16}{'lua5.4':>16}{'luajit':>16}{'/lua':>7}{'/jit':>7}")
rl, rj = [], []
for name, s in t.items():
    cell = lambda v: f"{min(v):.0f} ({statistics.median(v):.0f})"
    a, l, j = min(s['ours']), min(s['lua']), min(s['luajit'])
    rl.append(a / l); rj.append(a / j)
    print(f"{name:16}{cell(s['ours']):>16}{cell(s['lua']):>16}{cell(s['luajit']):>16}{a/l:7.2f}{a/j:7.2f}")
g = lambda v: math.exp(sum(map(math.log, v)) / len(v))
print(f"{'geomean':64}{g(rl):7.2f}{g(rj):7.2f}")
EOF
