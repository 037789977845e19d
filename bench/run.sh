#!/usr/bin/env bash
# Builds the Release configuration, generates the two workloads, and times symtab on each
# against cat of the same output bytes to the same sink: the cost of only moving the bytes.
#   RUNS=N   timed runs of each command (default 7), alternating symtab and cat
#   SINK=S   where output goes: file (default, a regular file), null (/dev/null), or pipe
#            (through a pipe to a reader that discards it)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-7}
sink=${SINK:-file}

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
symtab=$root/build/release/symtab
workload=$root/build/release/bench/symtab_workload
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs "$@" with the chosen sink and prints its wall time in nanoseconds.
timed() {
    local start end
    start=$(date +%s%N)
    case $sink in
        file) "$@" >"$work/sink" ;;
        null) "$@" >/dev/null ;;
        pipe) "$@" | cat >/dev/null ;;
        *) echo "unknown SINK=$sink" >&2; exit 2 ;;
    esac
    end=$(date +%s%N)
    echo $((end - start))
}

median() {
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

printf 'sink: %s, %d runs each, medians\n' "$sink" "$runs"
printf '%-6s %10s %12s %10s %10s %10s %8s\n' workload commands "commands/s" "MB/s" "symtab s" "cat s" ratio
for name in churn grow; do
    "$workload" "$name" >"$work/$name.in"
    "$symtab" <"$work/$name.in" >"$work/$name.out"
    commands=$(wc -l <"$work/$name.in")
    bytes=$(wc -c <"$work/$name.out")
    symtabTimes=()
    catTimes=()
    for ((i = 0; i < runs; i++)); do
        symtabTimes+=("$(timed "$symtab" <"$work/$name.in")")
        catTimes+=("$(timed cat "$work/$name.out")")
    done
    symtabNs=$(median "${symtabTimes[@]}")
    catNs=$(median "${catTimes[@]}")
    awk -v n="$name" -v c="$commands" -v b="$bytes" -v s="$symtabNs" -v k="$catNs" 'BEGIN {
        printf "%-6s %10d %12.0f %10.1f %10.3f %10.3f %7.2fx\n",
               n, c, c / (s / 1e9), b / 1e6 / (s / 1e9), s / 1e9, k / 1e9, s / k
    }'
done
