#!/usr/bin/env bash
# Installs what the build needs, builds the program quztoolLite with its default
# data set (Release, without tests; the batch programmer multiloader beside it)
# and starts it from the build's program folder. Your settings and own files
# are kept in ~/.local/share/quztool, never in the build folder. Arguments go to
# the program ("usb" for USB remote models, or a ".quz" file to open).
#
# Once, it also installs the udev rule scripts/udev/70-quztool-hid.rules (with
# sudo), which lets the user at the computer open the programming adapters,
# USB remotes and learning devices, and no other device.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"

# The first build compiles everything; say so before it starts, so that a long
# wait is expected.
if [[ ! -x "$build/bin/quztoolLite" ]]; then
    echo "First start: building quztoolLite and its data set in $build."
    echo "This first build takes a while (about 20 minutes, depending on the computer);"
    echo "later starts build only what changed and are quick."
fi
"$root/scripts/build-release.sh"

# Installs or updates the udev rule when the system's copy differs, and makes
# udev apply it to devices already plugged in.
install_udev_rule() {
    local rule="$root/scripts/udev/70-quztool-hid.rules"
    local target=/etc/udev/rules.d/70-quztool-hid.rules
    if cmp -s "$rule" "$target"; then
        return 0
    fi
    if ! command -v udevadm >/dev/null; then
        echo "No udev here: $target not installed; USB devices may not open."
        return 0
    fi
    local sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then
        sudo_cmd=(sudo)
    fi
    echo "Installing $target, so that you may use the program's USB devices (adapters, remotes, learners)."
    "${sudo_cmd[@]}" install -m 0644 "$rule" "$target"
    "${sudo_cmd[@]}" udevadm control --reload
    "${sudo_cmd[@]}" udevadm trigger --subsystem-match=hidraw --action=change
    echo "The udev rules were reloaded: devices already plugged in can be used now."
}
install_udev_rule

exec "$build/bin/quztoolLite" "$@"
