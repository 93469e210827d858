#pragma once

#include "app/shared/TextPort.h"

#include <QString>

// What the program tells a user whose adapter or remote is plugged in but may
// not be opened: which device it is, and the one command that gives the user
// at the computer access to the program's devices. The command copies the
// udev rule the program folder ships ("data\70-quztool-hid.rules") into the
// system's rules; the next plug-in of the device then takes it.
namespace app {

// The rule file of the program folder (AppPath).
QString DeviceRuleFile();

// The shell command that installs `ruleFile` as a system rule; the path is
// quoted for the shell.
QString DeviceAccessCommand(const QString& ruleFile);

// "The USB device <product> is connected, but you have no permission to use it."
QString NoPermissionText(const TextPort& texts, const QString& product);
// The same, followed by the command that fixes it.
QString NoPermissionHelp(const TextPort& texts, const QString& product);

} // namespace app
