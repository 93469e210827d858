#pragma once

#include <QByteArray>
#include <QString>

// Printing and designing report templates through the print bridge. While a
// report is prepared, the bridge asks the host for the value of each report
// variable and for a picture per memo view, by name.
namespace app {

// The host's answers; called on the main thread during print().
class PrintValueSource {
public:
    virtual ~PrintValueSource() = default;
    // The text of a report variable; empty when the host has none. The bridge
    // keeps at most 255 characters of it.
    virtual QString text(const QString& name) = 0;
    // BMP or JPEG bytes of a picture; empty for none. The bridge takes at most
    // 102,400 bytes.
    virtual QByteArray picture(const QString& name) = 0;
};

// Why the bridge itself could not be used.
enum class BridgeFault {
    None,
    NotFound,      // no module file
    NotLoadable,   // the file does not load as a module
    ExportMissing, // the module lacks the function the request needs
};

// What became of a request.
struct PrintOutcome {
    // The bridge's reason when it could not serve the request (a template it
    // cannot read, no display); empty when it was served or had a fault.
    QString reason{};
    BridgeFault fault = BridgeFault::None;
    QString module{}; // the module's file, with a fault
    QString detail{}; // the loader's message (NotLoadable) or the function's name (ExportMissing)
};

class PrintBridgePort {
public:
    virtual ~PrintBridgePort() = default;
    // Prepares the template with the host's values and shows its preview;
    // returns when the preview is closed.
    virtual PrintOutcome print(const QString& templateFile, PrintValueSource& values) = 0;
    // Opens the template in the report designer; returns when it is closed.
    virtual PrintOutcome design(const QString& templateFile) = 0;
};

} // namespace app
