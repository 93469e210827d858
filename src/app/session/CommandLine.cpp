/*
 * Turns the command-line arguments into the start mode and the exchange file to load.
 */
#include "app/session/CommandLine.h"

#include <QFileInfo>

namespace app {

CommandLine ReadCommandLine(const QStringList& arguments) {
    CommandLine line;
    if (!arguments.isEmpty() && arguments.front().compare(u"usb", Qt::CaseInsensitive) == 0) {
        line.usbMode = true;
        return line;
    }
    // Scanning from the end finds the last ".quz" argument. The loop stops there even when that
    // argument is not an existing file, so an earlier ".quz" argument is never tried.
    for (auto it = arguments.crbegin(); it != arguments.crend(); ++it) {
        if (!it->endsWith(u".quz", Qt::CaseInsensitive))
            continue;
        const QFileInfo file(*it);
        if (file.isFile())
            line.exchangeFile = file.absoluteFilePath();
        break;
    }
    return line;
}

} // namespace app
