#pragma once

#include "app/printing/PrintBridgePort.h"

#include <QByteArray>
#include <QString>

// The program's print bridge: the print module "QUZPrint" in the data folder,
// loaded for each request, its export resolved by name, called, and unloaded
// again after the call. A module that is missing, does not load or lacks the
// export is a fault of the outcome, with the module's file.
namespace app {

class ModulePrintBridge final : public PrintBridgePort {
public:
    // `module`: the module's path without its suffix (AppPath + "data/QUZPrint").
    explicit ModulePrintBridge(QString module);

    PrintOutcome print(const QString& templateFile, PrintValueSource& values) override;
    PrintOutcome design(const QString& templateFile) override;

    // The module's file.
    QString moduleFile() const;

private:
    QString module_;
};

// The text as the module's text block takes it: UTF-8 of at most 255
// characters and 511 bytes, cut at a character boundary.
QByteArray PrintTextBytes(const QString& text);

// The callback handed to the module, over the PrintValueSource `context`: a
// text request (`*len` not -1) writes the zero-terminated text into the
// module's 512-byte block, a picture request (`*len` -1) writes the picture's
// bytes into the 102,400-byte block and their count into `*len`, or leaves it
// at -1. Nothing the source throws leaves the callback.
void AnswerPrintRequest(void* context, const char* name, void** buffer, int* len);

} // namespace app
