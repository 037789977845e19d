#!/usr/bin/env bash
# Builds the Release configuration, generates the two workloads, and times symtab on each
# against cat of the same output bytes to the same sink (the cost of only moving the bytes)
# and against a straightforward implementation (bench/plain_symtab.cpp) that writes the same
# bytes. Then, if Google Benchmark is installed, the time per listed entry and the memory per
# entry of the table itself.
#   RUNS=N   timed runs of each command (default 7), alternating symtab and cat
#   SINK=S   where output goes: file (default, a regular file), null (/dev/null), or pipe
#            (through a pipe to a reader that discards it)
#   PIN=CPUS runs every timed command on these processors (taskset -c CPUS), so that moving
#            between processors does not add to the noise
# The ratios are medians of the ratios within each round of the three commands, which keeps
# them meaningful while the machine's speed drifts from one round to the next.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${RUNS:-7}
sink=${SINK:-file}
pin=()
if [ -n "${PIN:-}" ]; then
    pin=(taskset -c "$PIN")
fi

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
symtab=$root/build/release/symtab
workload=$root/build/release/bench/symtab_workload
plain=$root/build/release/bench/symtab_plain
tableBench=$root/build/release/bench/symtab_table_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs "$@" with the chosen sink and prints its wall time in microseconds. The clock is the
# shell's own, read without starting a process that the time would include.
timed() {
    local start end
    start=${EPOCHREALTIME/./}
    case $sink in
        file) "${pin[@]}" "$@" >"$work/sink" ;;
        null) "${pin[@]}" "$@" >/dev/null ;;
        pipe) "${pin[@]}" "$@" | cat >/dev/null ;;
        *) echo "unknown SINK=$sink" >&2; exit 2 ;;
    esac
    end=${EPOCHREALTIME/./}
    echo $((end - start))
}

median() {
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# The median of the ratios a[i] / b[i], for two lists given as "a1 a2 ..." "b1 b2 ...".
medianRatio() {
    paste <(tr ' ' '\n' <<<"$1") <(tr ' ' '\n' <<<"$2") | awk '{ print $1 / $2 }' | sort -g |
        awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

printf 'sink: %s, %d runs each, alternating, medians; ratios: median of each round'"'"'s\n' \
    "$sink" "$runs"
printf '%-6s %9s %11s %8s %9s %8s %9s %11s %11s\n' workload commands "commands/s" "MB/s" \
    "symtab s" "cat s" "plain s" "symtab/cat" "plain/symtab"
for name in churn grow; do
    "$workload" "$name" >"$work/$name.in"
    "$symtab" <"$work/$name.in" >"$work/$name.out"
    "$plain" <"$work/$name.in" >"$work/$name.plain"
    cmp -s "$work/$name.out" "$work/$name.plain" ||
        { echo "the straightforward implementation writes other bytes for $name" >&2; exit 1; }
    commands=$(wc -l <"$work/$name.in")
    bytes=$(wc -c <"$work/$name.out")
    symtabTimes=()
    catTimes=()
    plainTimes=()
    for ((i = 0; i < runs; i++)); do
        symtabTimes+=("$(timed "$symtab" <"$work/$name.in")")
        catTimes+=("$(timed cat "$work/$name.out")")
        plainTimes+=("$(timed "$plain" <"$work/$name.in")")
    done
    symtabUs=$(median "${symtabTimes[@]}")
    catUs=$(median "${catTimes[@]}")
    plainUs=$(median "${plainTimes[@]}")
    toCat=$(medianRatio "${symtabTimes[*]}" "${catTimes[*]}")
    plainTo=$(medianRatio "${plainTimes[*]}" "${symtabTimes[*]}")
    awk -v n="$name" -v c="$commands" -v b="$bytes" -v s="$symtabUs" -v k="$catUs" -v p="$plainUs" \
        -v toCat="$toCat" -v plainTo="$plainTo" 'BEGIN {
        printf "%-6s %9d %11.0f %8.1f %9.3f %8.3f %9.3f %10.2fx %11.1fx\n",
               n, c, c / (s / 1e6), b / 1e6 / (s / 1e6), s / 1e6, k / 1e6, p / 1e6, toCat, plainTo
    }'
done

if [ -x "$tableBench" ]; then
    echo
    echo "the table alone: ns per listed entry, ns per searched entry, heap bytes per entry"
    "$tableBench" --benchmark_filter='printMe|findOldest' --benchmark_format=csv 2>/dev/null | awk -F, '
        /^"printMe\// { split($1, n, "/"); printf "  listing, %6d entries: %5.2f ns per entry\n", n[2], $4 / n[2] }
        /^"findOldest\// { split($1, n, "/"); printf "  search,  %6d entries: %5.2f ns per entry\n", n[2], $4 / n[2] }
    '
    "$tableBench" --benchmark_filter=bytesPerEntry 2>/dev/null | grep -o 'bytes_per_entry=[0-9.]*' |
        sed 's/bytes_per_entry=/  memory: heap bytes per entry: /'
fi
