#include "app/printing/PrintActions.h"

#include "app/printing/PrintTemplateChoice.h"
#include "app/printing/PrintValues.h"
#include "app/shared/Settings.h"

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

void PrintActions::reportFailure(const QString& reason, bool missing) {
    if (!reason.isEmpty() && !missing)
        ShowErrorBox(ports_.prompts, reason);
}

void PrintActions::actPrintExecute(const QString& modelName) {
    if (!bridge_)
        return;
    bool missing = false;
    const QString path = chooseTemplate(false, missing);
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
