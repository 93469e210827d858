#!/usr/bin/env bash
# Installs what the build needs and builds the program quztoolLite with its
# default data set in Release (without tests), with the print module and the
# batch programmer multiloader beside it, into build/release. With QUZ_WERROR=ON
# in the environment (CI sets it) any compiler warning fails the build.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"

"$root/scripts/setup.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUZ_BUILD_TESTS=OFF \
    -DQUZ_WERROR="${QUZ_WERROR:-OFF}" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target quztoolLite quz_default_data QUZPrint multiloader
