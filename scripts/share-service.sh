#!/usr/bin/env bash
# Builds and starts the local share service for trying the program by hand. It
# serves the share operations from tests/online/fixtures/share on 127.0.0.1
# (port 8580; "--port N" for another) until Ctrl+C, and says how to point the
# program at it; "--update current" serves the update case "current" of
# tests/online/fixtures/update with the data files its index names from the
# build's data set. Arguments go to the service ("--help" lists them).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/service"

"$root/scripts/setup.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUZ_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target share_service

exec "$build/bin/share_service" "$@"
