/*
 * Reads config.ini and the print settings into a SettingsValues for the window, and writes a
 * SettingsValues back to both. FormCreate reads through fresh ConfigSettings and PrintSettings
 * objects; OkClick writes through new ones and reports a failure with a single error box naming
 * one file.
 */
#include "app/dialogs/SettingsDialogLogic.h"

#include "data/AppGlobals.h"
#include "platform/TextCodec.h"

namespace app {

SettingsDialogLogic::SettingsDialogLogic(Ports ports) : ports_(ports) {}

SettingsValues SettingsDialogLogic::FormCreate() {
    const ConfigSettings config;
    SettingsValues v;
    v.direct = config.flag(ConfigFlag::Direct);
    v.proxyServer = config.proxyServer();
    v.proxyPort = config.proxyPortText();
    // The language comes from the text port's current language, not from config.ini.
    v.language = ports_.texts.currentLanguage();
    v.ignoreChars = platform::FromCp936(config.ignoreChars());
    v.autoSearch = config.flag(ConfigFlag::AutoSearch);
    v.brandLeft = config.flag(ConfigFlag::BrandLeft);
    v.typeByPage = config.flag(ConfigFlag::TypeByPage);
    v.ignoreKey = config.flag(ConfigFlag::IgnoreKey);
    v.autoIdentify = config.flag(ConfigFlag::AutoIdentify);
    v.printTitle = PrintSettings().title();
    return v;
}

bool SettingsDialogLogic::OkClick(const SettingsValues& v) {
    ConfigSettings config;
    // Every value is written even when one fails, so that as much as possible is kept.
    bool configWritten = config.setFlag(ConfigFlag::Direct, v.direct);
    configWritten &= config.setProxyServer(v.proxyServer);
    configWritten &= config.setProxyPortText(v.proxyPort);
    configWritten &= config.setLanguage(v.language);
    // The characters are stored as CP936 bytes, the same encoding FromCp936 decodes when
    // FormCreate reads them.
    configWritten &= config.setIgnoreChars(platform::ToCp936(v.ignoreChars));
    configWritten &= config.setFlag(ConfigFlag::AutoSearch, v.autoSearch);
    configWritten &= config.setFlag(ConfigFlag::BrandLeft, v.brandLeft);
    configWritten &= config.setFlag(ConfigFlag::TypeByPage, v.typeByPage);
    configWritten &= config.setFlag(ConfigFlag::IgnoreKey, v.ignoreKey);
    configWritten &= config.setFlag(ConfigFlag::AutoIdentify, v.autoIdentify);
    // The print title is written even when a config value failed.
    const bool printWritten = PrintSettings().setTitle(v.printTitle);
    if (configWritten && printWritten)
        return true;
    // "The settings could not be written to the file %s."
    const QString file = configWritten ? QStringLiteral("data\\print.ini") : QStringLiteral("config.ini");
    ShowErrorBox(ports_.prompts, ports_.texts.text(1040).replace(QStringLiteral("%s"), file));
    return false;
}

} // namespace app
