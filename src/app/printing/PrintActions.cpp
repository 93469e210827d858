/*
 * Runs the two print commands. Each picks the template through ChoosePrintTemplate for the code
 * set's page count and the current language, calls the bridge, and turns the outcome into at most
 * one error box besides text 100. The missing flag travels from chooseTemplate to reportFailure,
 * so the same gap is not reported twice.
 */
#include "app/printing/PrintActions.h"

#include "app/printing/PrintTemplateChoice.h"
#include "app/printing/PrintValues.h"
#include "app/shared/Settings.h"
#include "data/LanguageTexts.h"

namespace app {

QString PrintActions::chooseTemplate(bool forDesign, bool& missing) {
    const PrintTemplate chosen =
        ChoosePrintTemplate(context_.codeSet->PageCount, ports_.texts.currentLanguage(),
                            forDesign ? TemplateUse::Design : TemplateUse::Print);
    missing = chosen.plainMissing;
    if (missing)
        ShowErrorBox(ports_.prompts, ports_.texts.text(100));
    return chosen.path;
}

void PrintActions::reportFailure(const PrintOutcome& outcome, bool missing) {
    // A bridge fault ends here with its own text, so a reason that came with it is never shown as
    // well.
    switch (outcome.fault) {
    case BridgeFault::NotFound: // "The print module %s was not found."
        ShowErrorBox(ports_.prompts, FillTextArgs(ports_.texts.text(1110), {outcome.module}));
        return;
    case BridgeFault::NotLoadable: // "The print module %s could not be loaded: %s"
        ShowErrorBox(ports_.prompts, FillTextArgs(ports_.texts.text(1111), {outcome.module, outcome.detail}));
        return;
    case BridgeFault::ExportMissing: // "The print module %s has no function %s."
        ShowErrorBox(ports_.prompts, FillTextArgs(ports_.texts.text(1112), {outcome.module, outcome.detail}));
        return;
    case BridgeFault::None:
        break;
    }
    if (!outcome.reason.isEmpty() && !missing)
        ShowErrorBox(ports_.prompts, outcome.reason);
}

void PrintActions::actPrintExecute(const QString& modelName) {
    if (!bridge_)
        return;
    bool missing = false;
    const QString path = chooseTemplate(false, missing);
    // The resolver lives only for this call: it keeps a reference to the code set and takes the
    // print title once, as PrintSettings gives it at this moment.
    PrintValueResolver values(*context_.codeSet, context_.keyPictures, PrintSettings().title(), modelName);
    reportFailure(bridge_->print(path, values), missing);
}

void PrintActions::mnuPrtEditorClick() {
    if (!bridge_)
        return;
    bool missing = false;
    const QString path = chooseTemplate(true, missing);
    reportFailure(bridge_->design(path), missing);
}

} // namespace app
