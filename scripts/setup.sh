#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with. Skips the
# install when every package is already present, so a second run is quick.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-httpserver-dev qt6-websockets-dev qtkeychain-qt6-dev
    zlib1g-dev libjpeg62-turbo-dev libhidapi-dev libudev-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev clang-format
    clang libclang-rt-dev lld
    xvfb fonts-dejavu-core
    # xdg-open: the program opens its help pages and web links with it
    xdg-utils
    fonts-wqy-microhei
    poppler-utils
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
