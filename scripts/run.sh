#!/usr/bin/env bash
# Installs what the build needs, builds the program quztoolLite with its default
# data set (Release, without tests; the batch programmer multiloader beside it)
# and starts it from the build's program folder, where it keeps its settings and
# user files. Arguments go to the program ("usb" for USB remote models, or a
# ".quz" file to open).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"

"$root/scripts/setup.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUZ_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target quztoolLite quz_default_data QUZPrint multiloader

exec "$build/bin/quztoolLite" "$@"
