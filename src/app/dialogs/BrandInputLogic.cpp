#include "app/dialogs/BrandInputLogic.h"

namespace app {

bool BrandInputLogic::OkClick(const QString& device, const QString& brand, const QString& model) {
    QString missing;
    if (device.trimmed().isEmpty())
        missing = ports_.texts.text(11); // "Please enter the device type."
    else if (brand.trimmed().isEmpty())
        missing = ports_.texts.text(12); // "Please enter the brand."
    else if (model.trimmed().isEmpty())
        missing = ports_.texts.text(13); // "Please enter the model."
    if (missing.isNull())
        return true;
    Inform(ports_.prompts, missing, ports_.texts.text(10));
    return false;
}

} // namespace app
