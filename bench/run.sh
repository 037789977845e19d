#!/usr/bin/env bash
# Builds the Release configuration, generates the workloads, and times symtab on each against
# the same output bytes written from memory (bench/write_from_memory.cpp: the least any program
# could take to hand them to the sink), against a straightforward implementation
# (bench/plain_symtab.cpp) that writes the same bytes, and, if given, against another build of
# symtab, such as the one before a change. Then the memory an entry takes, as the slope of the
# peak resident size from 10,000 to 20,000 keys, and, if Google Benchmark is installed, the
# table's own costs.
#   RUNS=N      timed rounds (default 11; 20 times as many for the empty input and the
#               ten-command script); each round runs every command once, in turn
#   SINK=S      where output goes: null (default, /dev/null), file (a regular file), or pipe
#               (through a pipe to a reader that discards it)
#   BASELINE=P  another symtab binary, timed in the same rounds
#   PIN=CPUS    runs every timed command on these processors (taskset -c CPUS)
# Ratios are medians of the ratios within each round, which stays meaningful while the
# machine's speed drifts from one round to the next. Needs GNU time (/usr/bin/time) for memory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${RUNS:-11}
sink=${SINK:-null}
baseline=${BASELINE:-}
pin=()
if [ -n "${PIN:-}" ]; then
    pin=(taskset -c "$PIN")
fi

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
symtab=$root/build/release/symtab
bench=$root/build/release/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Both builds run from copies side by side, by paths of the same length: here one binary run
# from the build tree and from /tmp came out 1.01 to 1.02 apart.
mkdir "$work/this" "$work/base"
cp "$symtab" "$work/this/symtab"
symtab=$work/this/symtab
if [ -n "$baseline" ]; then
    cp "$baseline" "$work/base/symtab"
    baseline=$work/base/symtab
fi

# Runs "$@" with the chosen sink and prints its wall time in microseconds. The clock is the
# shell's own, read without starting a process that the time would include.
timed() {
    local start end
    start=${EPOCHREALTIME/./}
    case $sink in
        # Each command over its own file from the round before, so that each pays for
        # freeing its own output, not the one before it in the round.
        file) "${pin[@]}" "$@" >"$work/sink${1//\//_}" ;;
        null) "${pin[@]}" "$@" >/dev/null ;;
        pipe) "${pin[@]}" "$@" | cat >/dev/null ;;
        *) echo "unknown SINK=$sink" >&2; exit 2 ;;
    esac
    end=${EPOCHREALTIME/./}
    echo $((end - start))
}

median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# The median of the ratios a[i] / b[i], for two lists given as "a1 a2 ..." "b1 b2 ...".
medianRatio() {
    paste <(tr ' ' '\n' <<<"$1") <(tr ' ' '\n' <<<"$2") | awk '{ print $1 / $2 }' | sort -g |
        awk '{ v[NR] = $1 } END { printf "%.2f", v[int((NR + 1) / 2)] }'
}

# Checks that `program` writes for workload `name` exactly what symtab writes.
sameBytes() {
    local program=$1 name=$2
    "$program" <"$work/$name.in" | cmp -s - "$work/$name.out" ||
        { echo "$program writes other bytes than symtab for $name" >&2; exit 1; }
}

printf 'sink: %s, %d rounds, medians; ratios: median of each round'"'"'s\n' "$sink" "$runs"
header=(workload commands "MB out" "symtab s" "memory s" "plain s" "symtab/memory" "plain/symtab")
if [ -n "$baseline" ]; then
    header+=("symtab/baseline")
fi
printf '%-6s %8s %8s %9s %9s %8s %14s %13s %16s\n' "${header[@]}"
for name in empty ten churn grow; do
    "$bench/symtab_workload" "$name" >"$work/$name.in"
    "$symtab" <"$work/$name.in" >"$work/$name.out"
    sameBytes "$bench/symtab_plain" "$name"
    if [ -n "$baseline" ]; then
        sameBytes "$baseline" "$name"
    fi
    symtabTimes=() memoryTimes=() plainTimes=() baselineTimes=()
    # A run of the short ones takes a few milliseconds, mostly starting the program: more
    # rounds of them, for medians that hold.
    rounds=$runs
    case $name in empty | ten) rounds=$((runs * 20)) ;; esac
    for ((i = 0; i < rounds; i++)); do
        symtabTimes+=("$(timed "$symtab" <"$work/$name.in")")
        if [ -n "$baseline" ]; then
            baselineTimes+=("$(timed "$baseline" <"$work/$name.in")")
        fi
        memoryTimes+=("$(timed "$bench/symtab_write_from_memory" "$work/$name.out")")
        plainTimes+=("$(timed "$bench/symtab_plain" <"$work/$name.in")")
    done
    row=("$name" "$(wc -l <"$work/$name.in")"
         "$(awk -v b="$(wc -c <"$work/$name.out")" 'BEGIN { printf "%.0f", b / 1e6 }')"
         "$(median "${symtabTimes[@]}" | awk '{ printf "%.3f", $1 / 1e6 }')"
         "$(median "${memoryTimes[@]}" | awk '{ printf "%.3f", $1 / 1e6 }')"
         "$(median "${plainTimes[@]}" | awk '{ printf "%.3f", $1 / 1e6 }')"
         "$(medianRatio "${symtabTimes[*]}" "${memoryTimes[*]}")x"
         "$(medianRatio "${plainTimes[*]}" "${symtabTimes[*]}")x")
    if [ -n "$baseline" ]; then
        row+=("$(medianRatio "${symtabTimes[*]}" "${baselineTimes[*]}")x")
    fi
    printf '%-6s %8s %8s %9s %9s %8s %14s %13s %16s\n' "${row[@]}"
done

if [ -x /usr/bin/time ]; then
    echo
    echo "memory per entry: the slope of the peak resident size from 10,000 to 20,000 keys of 10 bytes"
    "$bench/symtab_workload" keys 10000 >"$work/keys10k.in"
    "$bench/symtab_workload" keys 20000 >"$work/keys20k.in"
    # The peak of one run swings by a hundred KiB or more with where its pages fall, so each
    # is the median of nine.
    peakKb() {
        local peaks=() i
        for ((i = 0; i < 9; i++)); do
            peaks+=("$(/usr/bin/time -f %M "$1" <"$2" 2>&1 >/dev/null | tail -1)")
        done
        median "${peaks[@]}"
    }
    slope() {
        echo $(( ($(peakKb "$1" "$work/keys20k.in") - $(peakKb "$1" "$work/keys10k.in")) * 1024 / 10000 ))
    }
    symtabBytes=$(slope "$symtab")
    plainBytes=$(slope "$bench/symtab_plain")
    printf '  symtab %d bytes, plain %d bytes: %s times as much\n' "$symtabBytes" "$plainBytes" \
        "$(awk -v s="$symtabBytes" -v p="$plainBytes" 'BEGIN { printf "%.2f", s / p }')"
    if [ -n "$baseline" ]; then
        printf '  baseline %d bytes\n' "$(slope "$baseline")"
    fi
fi

if [ -x "$bench/symtab_table_bench" ]; then
    echo
    echo "the table alone, ns per entry of a table shaped like each workload"
    "$bench/symtab_table_bench" --benchmark_format=csv 2>/dev/null | awk -F, '
        /^"/ {
            gsub(/"/, "", $1); split($1, n, "/"); sub(/.*:/, "", n[2]); sub(/.*:/, "", n[3])
            printf "  %-16s %-5s %6d entries: %7.3f ns per entry\n", n[1], n[2] == 0 ? "churn" : "grow", n[3], $4 / n[3]
        }
    '
fi
