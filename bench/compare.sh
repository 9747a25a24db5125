#!/usr/bin/env bash
# A/B comparison of two vant_bench programs (two build folders, or a saved copy of an older build):
# runs them interleaved (A B B A ...) pinned (the whole-chain benchmark's measured thread takes the
# first of the cores, the core's helper threads the rest) and prints, per benchmark and figure, the
# median of each side, its spread (lowest and highest run) and B's median over A's.
#
#   bench/compare.sh A/vant_bench B/vant_bench [rounds=5] [filter=wholeChain] [cores=3,4]
#   bench/compare.sh --callgrind A/vant_bench B/vant_bench [filter=wholeChain/rate:48000/block:64/loaded:0]
#
# The second form counts instructions with valgrind's callgrind instead (repeatable on a loaded
# machine): the instructions inside VantCore::process per device sample, over the VANT_BENCH_BLOCKS
# measured blocks (default 1000; set-up and warm-up are not instrumented). Valgrind hides AVX-512,
# so this measures the AVX2 kernels.
#
# Figures: every user counter (ns_per_sample, p999_pct, ns_per_step, ...) and the real time per
# iteration. The machine may be shared: the interleaving spreads its load over both sides, and the
# medians of several rounds stay steadier than any one run.
set -euo pipefail
if [ $# -lt 2 ]; then
    sed -n 2,17p "$0"
    exit 2
fi
if [ "$1" = --callgrind ]; then
    [ $# -ge 3 ] || { sed -n 2,17p "$0"; exit 2; }
    filter="${4:-wholeChain/rate:48000/block:64/loaded:0}"
    blocks="${VANT_BENCH_BLOCKS:-1000}"
    out="$(mktemp -d "${TMPDIR:-/tmp}/vant-compare.XXXXXX")"
    trap 'rm -rf "$out"' EXIT
    for side in A B; do
        bin="$2"
        [ "$side" = B ] && bin="$3"
        VANT_BENCH_BLOCKS="$blocks" valgrind --tool=callgrind --instr-atstart=no --toggle-collect='vant::VantCore::process(*' \
            --callgrind-out-file="$out/$side.cg" "$bin" --benchmark_filter="$filter" >"$out/$side.txt" 2>&1 \
            || { echo "callgrind run $side failed" >&2; cat "$out/$side.txt" >&2; exit 1; }
        block="$(sed -n 's/.*block:\([0-9]*\).*/\1/p' <<<"$filter" | head -1)"
        ir="$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$out/$side.cg")"
        echo "$side $filter: $ir instructions in process, $((ir / (blocks * ${block:-64}))) per sample"
    done
    exit 0
fi
a="$1"
b="$2"
rounds="${3:-5}"
filter="${4:-wholeChain}"
core="${5:-3,4}"
for bin in "$a" "$b"; do
    [ -x "$bin" ] || { echo "not a program: $bin" >&2; exit 2; }
done

out="$(mktemp -d "${TMPDIR:-/tmp}/vant-compare.XXXXXX")"
trap 'rm -rf "$out"' EXIT

run() # side round
{
    local bin="$a"
    [ "$1" = B ] && bin="$b"
    taskset -c "$core" "$bin" --benchmark_filter="$filter" --benchmark_min_time=0.2 \
        --benchmark_out="$out/$1-$2.json" --benchmark_out_format=json >/dev/null 2>&1 \
        || { echo "run $1 $2 failed" >&2; exit 1; }
}

for ((r = 1; r <= rounds; ++r)); do
    if ((r % 2)); then run A "$r"; run B "$r"; else run B "$r"; run A "$r"; fi
    echo "round $r of $rounds done" >&2
done

/usr/bin/python3 - "$out" <<'EOF'
import glob, json, os, statistics, sys

folder = sys.argv[1]
values = {}  # (benchmark, figure) -> side -> [values]
order = []
for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
    side = os.path.basename(path)[0]
    with open(path) as f:
        data = json.load(f)
    for bm in data["benchmarks"]:
        if bm.get("error_occurred"):
            continue
        figures = {"time_" + bm["time_unit"]: bm["real_time"]}
        skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations",
                "real_time", "cpu_time", "time_unit", "family_index", "per_family_instance_index",
                "label", "error_occurred", "error_message", "aggregate_name", "aggregate_unit"}
        for key, value in bm.items():
            if key not in skip and isinstance(value, (int, float)):
                figures[key] = value
        for key, value in figures.items():
            k = (bm["name"], key)
            if k not in values:
                values[k] = {"A": [], "B": []}
                order.append(k)
            values[k][side].append(float(value))

def show(v):
    return f"{v:10.4g}"

print(f"{'benchmark':58} {'figure':14} {'A median':>10} {'A low..high':>23} {'B median':>10} {'B low..high':>23} {'B/A':>6}")
for name, figure in order:
    a, b = values[(name, figure)]["A"], values[(name, figure)]["B"]
    if not a or not b:
        continue
    ma, mb = statistics.median(a), statistics.median(b)
    ratio = f"{mb / ma:6.3f}" if ma else "     -"
    print(f"{name[:58]:58} {figure[:14]:14} {show(ma)} {show(min(a))}..{show(max(a))} {show(mb)} {show(min(b))}..{show(max(b))} {ratio}")
EOF
