/*
 * Assembles the about box's texts from stored settings, the code database and the program file's
 * version. It also opens the web or mail address through the shell port, and on failure shows an
 * error box that names the address.
 */
#include "app/dialogs/AboutBoxLogic.h"

#include "app/shared/Settings.h"
#include "data/AppGlobals.h"
#include "data/LanguageTexts.h"

#include <QFileInfo>

namespace app {

AboutBoxLogic::AboutBoxLogic(AppContext context, Ports ports, QString programFile)
    : context_(context), ports_(ports), programFile_(std::move(programFile)) {}

AboutTexts AboutBoxLogic::FormCreate() const {
    const ConfigSettings config;
    AboutTexts t;
    // The library date is read under the data file's name, falling back to DefaultLibraryDate when
    // none is stored, and it is written into t.update before the count is appended.
    ReorderDate(config.updateDate(u"keysData.rif", DefaultLibraryDate), t.update);
    // ", codes in the database:"
    t.update += ports_.texts.text(91) + QString::number(TotalCodeCount(*context_.remoteDb));
    GetFileVersionText(programFile_, t.versions);
    t.versions += ports_.texts.text(90) + config.appDate(); // ", released:"
    t.netAddress = WebAddress;
    t.email = MailAddress;
    const QString picture = AppFilePath(u"help\\images\\about.jpg");
    // The path stays empty unless a regular file exists there, and the view loads a picture only
    // for a path that is not empty.
    if (QFileInfo(picture).isFile())
        t.picturePath = picture;
    return t;
}

void AboutBoxLogic::NetAddressClick() {
    openAddress(WebAddress);
}

void AboutBoxLogic::EmailClick() {
    // A mailto: URL makes the desktop hand the address to its mail handler.
    openAddress(QStringLiteral("mailto:") + MailAddress);
}

void AboutBoxLogic::openAddress(const QString& url) {
    ports_.shell.openUrl(url,
                         ErrorBoxOnFailure(ports_.prompts, FillTextArgs(ports_.texts.text(1092), {url})));
}

} // namespace app
