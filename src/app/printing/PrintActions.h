#pragma once

#include "app/printing/PrintBridgePort.h"
#include "app/shared/AppContext.h"
#include "app/shared/Prompts.h"
#include "app/shared/TextPort.h"

#include <QString>

// The main window's "Print" and "Print Template Editor": the template of the
// model's page count in the current language, handed to the print bridge with
// the answers of the remote being edited.
namespace app {

class PrintActions {
public:
    struct Ports {
        TextPort& texts;
        PromptPort& prompts;
    };

    PrintActions(AppContext context, Ports ports) : context_(context), ports_(ports) {}

    // The program's bridge; without one both commands do nothing.
    void setBridge(PrintBridgePort* bridge) { bridge_ = bridge; }

    // Prints the key sheet of the code set; `modelName` is what "QUZM" answers.
    // A missing template shows text 100 and the bridge is called all the same;
    // the bridge's reason for a request it could not serve is shown, except
    // for the missing template already reported. A bridge that could not be
    // used at all is named with its fault.
    void actPrintExecute(const QString& modelName);
    // Opens the template in the designer, as printing chooses it.
    void mnuPrtEditorClick();

private:
    // The chosen template, after text 100 when it is missing.
    QString chooseTemplate(bool forDesign, bool& missing);
    void reportFailure(const PrintOutcome& outcome, bool missing);

    AppContext context_;
    Ports ports_;
    PrintBridgePort* bridge_ = nullptr;
};

} // namespace app
