#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given number of seconds
# (default 60), starting from the seed corpora made from the default data set.
# Prints one line per target; exits non-zero when a target crashed, leaked, hung
# or ran out of memory. Findings and grown corpora stay under build/fuzz.
set -euo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"

"$root/scripts/setup.sh"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUZ_BUILD_FUZZ=ON -DQUZ_BUILD_TESTS=OFF -DQUZ_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

failed=0
while read -r target; do
    [[ -n "$target" ]] || continue
    corpus="$build/corpus/$target"
    findings="$build/findings/$target"
    mkdir -p "$corpus" "$findings"
    seeds="$build/fuzz-seeds/$target"
    [[ -d "$seeds" ]] || seeds=""
    log="$build/findings/$target.log"
    if "$build/bin/fuzz_$target" "$corpus" $seeds -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1; then
        result=ok
    else
        result="FAILED (see $log)"
        failed=1
    fi
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*' || echo 0)
    printf '%-26s runs %10s  coverage %6s  %s\n' "$target" "$runs" "$cov" "$result"
done <"$build/fuzz-targets.txt"
exit "$failed"
