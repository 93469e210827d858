#!/usr/bin/env bash
# Configures build/check, the one build that serves both the tests and the fuzz
# targets: clang, every library instrumented with AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer's coverage; the tests link the same
# libraries as the fuzz targets, so nothing is compiled twice. Line tables only
# for debug information: enough for the sanitizers' stack traces. Linked with
# lld, several times faster than the default linker on these binaries. With
# QUZ_WERROR=ON in the environment (CI sets it) any compiler warning fails the build.
# scripts/test.sh and scripts/fuzz.sh call it; it prints the build folder (and
# what cmake says on standard error). Arguments go to cmake, e.g.
# -DCMAKE_CXX_COMPILER_LAUNCHER=ccache for a developer's incremental build.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/check"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
    -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld \
    -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld \
    -DQUZ_BUILD_FUZZ=ON -DQUZ_WERROR="${QUZ_WERROR:-OFF}" "$@" >&2
echo "$build"
