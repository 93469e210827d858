#!/usr/bin/env bash
# Builds the fuzz targets (in build/check, which the tests share; see
# scripts/configure-check.sh) and runs each for the given number of seconds
# (default 60), starting from the seed corpora made from the default data set;
# as many targets run at once as there are processors (FUZZ_JOBS to choose).
# Prints one line per target as it ends; exits non-zero when a target crashed,
# leaked, hung or ran out of memory. Findings and grown corpora stay under
# build/check.
set -euo pipefail

seconds=${1:-60}
jobs=${FUZZ_JOBS:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/setup.sh"

build=$("$root/scripts/configure-check.sh")
cmake --build "$build" --parallel "$(nproc)" --target quz_fuzz_targets

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

# Runs one target and prints its line; fails when the target failed.
run_target() {
    local target=$1
    local corpus="$build/corpus/$target"
    local findings="$build/findings/$target"
    local log="$build/findings/$target.log"
    local seeds="$build/fuzz-seeds/$target"
    [[ -d "$seeds" ]] || seeds=""
    mkdir -p "$corpus" "$findings"
    local result=ok status=0
    if ! "$build/bin/fuzz_$target" "$corpus" $seeds -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1; then
        result="FAILED (see $log)"
        status=1
    fi
    local runs cov
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*' || echo 0)
    printf '%-26s runs %10s  coverage %6s  %s\n' "$target" "$runs" "$cov" "$result"
    return "$status"
}

failed=0
running=0
while read -r target; do
    [[ -n "$target" ]] || continue
    if ((running >= jobs)); then
        wait -n || failed=1
        running=$((running - 1))
    fi
    run_target "$target" &
    running=$((running + 1))
done <"$build/fuzz-targets.txt"
while ((running > 0)); do
    wait -n || failed=1
    running=$((running - 1))
done
exit "$failed"
