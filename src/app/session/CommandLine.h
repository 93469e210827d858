#pragma once

#include <QString>
#include <QStringList>

// What the program was started for, from its command-line arguments.
namespace app {

struct CommandLine {
    bool usbMode = false; // first argument "usb", in any letter case
    QString exchangeFile; // absolute path of the ".quz" file to load, or empty
};

// `arguments` without the program name. "usb" as the first argument (any case)
// selects USB-model mode and names no file. Otherwise the last argument that
// ends in ".quz" (any case) names the exchange file, which is kept only when it
// is an existing regular file; its letter case is kept, and a relative path is
// made absolute so that it names the same file for another process.
CommandLine ReadCommandLine(const QStringList& arguments);

} // namespace app
