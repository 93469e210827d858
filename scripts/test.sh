#!/usr/bin/env bash
# Installs what the build needs, configures, builds and runs every test with the
# address and undefined-behaviour sanitizers (build/check, which the fuzz
# targets share; see scripts/configure-check.sh). Exits non-zero on any failure.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/setup.sh"

build=$("$root/scripts/configure-check.sh")
cmake --build "$build" --parallel "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --no-tests=error --parallel "$(nproc)"
