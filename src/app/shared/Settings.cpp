/*
 * Gives typed access to three INI files in the user folder. config.ini holds program options,
 * update dates and remembered folders; RestartApp.ini holds the edition to restart with;
 * data\print.ini holds the print title. Each class opens its file with the platform size limit and
 * reads keys with their defaults. Writes of several keys go through one IniChanges in a single
 * apply call.
 */
#include "app/shared/Settings.h"

#include "data/AppGlobals.h"

#include <QUrl>

#include <cstdint>
#include <memory>

namespace app {
namespace {

constexpr QStringView kConfig = u"Config";
constexpr QStringView kUpdateInfo = u"updateinfo";
constexpr QStringView kOption = u"option";
constexpr QStringView kPrint = u"Print";

struct FlagKey {
    QStringView key;
    bool defaultValue;
};

// Maps each flag to its key and default. The return after the switch gives an empty key for an
// enum value not listed.
FlagKey KeyOf(ConfigFlag which) {
    switch (which) {
    case ConfigFlag::Direct:
        return {u"direct", true};
    case ConfigFlag::AutoSearch:
        return {u"AutoSearch", false};
    case ConfigFlag::BrandLeft:
        return {u"BrandLeft", true};
    case ConfigFlag::TypeByPage:
        return {u"TypeByPage", false};
    case ConfigFlag::IgnoreKey:
        return {u"IgnoreKey", true};
    case ConfigFlag::AutoIdentify:
        return {u"AutoIdentify", false};
    }
    return {u"", false};
}

// Every kind other than Exchange shares the IRFileFolder key.
QStringView FolderKey(FileFolder kind) {
    return kind == FileFolder::Exchange ? u"QUZFileFolder" : u"IRFileFolder";
}

} // namespace

ConfigSettings::ConfigSettings() : ConfigSettings(UserFilePath(u"config.ini")) {}

ConfigSettings::ConfigSettings(QString path) : file_(std::move(path), platform::kMaxSettingsFileSize) {}

bool ConfigSettings::flag(ConfigFlag which) const {
    const FlagKey k = KeyOf(which);
    return file_.readBool(kConfig, k.key, k.defaultValue);
}

bool ConfigSettings::setFlag(ConfigFlag which, bool on) {
    return file_.writeBool(kConfig, KeyOf(which).key, on);
}

QString ConfigSettings::proxyServer() const {
    return file_.readString(kConfig, u"proxySvr");
}

bool ConfigSettings::setProxyServer(const QString& host) {
    return file_.writeString(kConfig, u"proxySvr", host);
}

QString ConfigSettings::proxyPortText() const {
    // proxyPortText and proxyPort read the same key, one as text and one as a number that defaults
    // to DefaultProxyPort.
    return file_.readString(kConfig, u"proxtPort");
}

int ConfigSettings::proxyPort() const {
    return file_.readInteger(kConfig, u"proxtPort", DefaultProxyPort);
}

bool ConfigSettings::setProxyPortText(const QString& port) {
    return file_.writeString(kConfig, u"proxtPort", port);
}

QString ConfigSettings::serviceUrl() const {
    return file_.readString(kConfig, u"ServiceUrl");
}

bool ConfigSettings::setServiceUrl(const QString& url) {
    return file_.writeString(kConfig, u"ServiceUrl", url);
}

online::ConnectionSettings ConfigSettings::connection() const {
    // The URL text is trimmed before parsing, so spaces around it in the file do not become part
    // of the URL.
    return {.service = QUrl(serviceUrl().trimmed()),
            .direct = flag(ConfigFlag::Direct),
            .proxyHost = proxyServer(),
            .proxyPort = proxyPort()};
}

int ConfigSettings::language() const {
    return file_.readInteger(kConfig, u"lang", 0);
}

bool ConfigSettings::setLanguage(int language) {
    return file_.writeInteger(kConfig, u"lang", language);
}

std::string ConfigSettings::ignoreChars() const {
    std::string chars;
    // The key holds the characters as hex text, decoded by HexStrToStr; a missing key decodes
    // DefaultIgnoreHex.
    HexStrToStr(file_.readString(kConfig, u"ignore", DefaultIgnoreHex).toStdString(), chars);
    return chars;
}

bool ConfigSettings::setIgnoreChars(std::string_view chars) {
    std::string hex;
    StrToHexStr(chars, hex);
    // The reverse of ignoreChars: the characters are turned into hex text by StrToHexStr before
    // they are stored.
    return file_.writeString(kConfig, u"ignore", QString::fromLatin1(hex.data(), qsizetype(hex.size())));
}

int ConfigSettings::lastModel(bool usbMode) const {
    // USB and non-USB modes keep separate model keys, each with its own default.
    return usbMode ? file_.readInteger(kConfig, u"ModelUSB", DefaultUsbModel)
                   : file_.readInteger(kConfig, u"Model", DefaultModel);
}

bool ConfigSettings::setLastModel(int id, bool usbModel) {
    // Loaded at every start, the model is mostly the one the file holds
    // already: the file is not saved again then.
    return file_
        .apply(platform::IniChanges()
                   .setInteger(kConfig, usbModel ? u"ModelUSB" : u"Model", id)
                   .setBool(kConfig, u"ISUSB", usbModel))
        .ok();
}

QString ConfigSettings::lastFolder(FileFolder kind) const {
    // Folders are stored as file URLs. A value that does not parse strictly, or is not a local
    // file, gives an empty string, which MakeFileDialogRequest treats as no remembered folder.
    const QUrl stored(file_.readString(kConfig, FolderKey(kind)), QUrl::StrictMode);
    return stored.isLocalFile() ? stored.toLocalFile() : QString();
}

bool ConfigSettings::setLastFolder(FileFolder kind, const QString& folder) {
    // Fully encoded, so spaces and non-ASCII characters in a path are kept as escapes in the INI
    // file.
    return file_.writeString(kConfig, FolderKey(kind),
                             QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded));
}

int ConfigSettings::advance() const {
    return file_.readInteger(kConfig, u"Advance", 0);
}

QString ConfigSettings::appDate() const {
    return file_.readString(kConfig, u"AppDate", DefaultAppDate);
}

QString ConfigSettings::updateDate(QStringView dataFile, const QString& defaultDate) const {
    return file_.readString(kUpdateInfo, dataFile, defaultDate);
}

bool ConfigSettings::setUpdateDate(QStringView dataFile, const QString& date) {
    return file_.writeString(kUpdateInfo, dataFile, date);
}

bool ConfigSettings::setUpdateDates(const std::vector<std::pair<QString, QString>>& dates) {
    platform::IniChanges changes;
    for (const auto& [file, date] : dates)
        changes.setString(kUpdateInfo, file, date);
    return file_.apply(changes).ok();
}

std::function<QString(const QString& dataFile)> UpdateDateLookup() {
    // The shared pointer lets every copy of the returned function share one ConfigSettings,
    // created on the first lookup rather than when the function is made.
    auto config = std::make_shared<std::unique_ptr<ConfigSettings>>();
    return [config](const QString& dataFile) {
        if (!*config)
            *config = std::make_unique<ConfigSettings>();
        return (*config)->updateDate(dataFile);
    };
}

int StartLanguage(int stored, int languageCount) {
    // Only the low byte counts. For example, 257 becomes 1; 0, or anything above languageCount,
    // gives 1; and 3 with four languages stays 3.
    const int language = static_cast<std::uint8_t>(stored);
    return language == 0 || language > languageCount ? 1 : language;
}

RestartSettings::RestartSettings() : RestartSettings(UserFilePath(u"RestartApp.ini")) {}

RestartSettings::RestartSettings(QString path) : file_(std::move(path), platform::kMaxSettingsFileSize) {}

bool RestartSettings::versionChanged() const {
    return file_.readBool(kOption, u"VersionChanged", false);
}

// The version and the USB flag are written in one change set.
bool RestartSettings::setEdition(int version, bool usbModel) {
    return file_
        .apply(platform::IniChanges()
                   .setInteger(kOption, u"bVersion", version)
                   .setBool(kOption, u"USB", usbModel))
        .ok();
}

PrintSettings::PrintSettings() : PrintSettings(UserFilePath(u"data\\print.ini")) {}

PrintSettings::PrintSettings(QString path) : file_(std::move(path), platform::kMaxSettingsFileSize) {}

PrintTitle PrintSettings::title() const {
    // The three title lines come from separate keys of the Print section, in the order company,
    // address, contact.
    return {file_.readString(kPrint, u"company"), file_.readString(kPrint, u"address"),
            file_.readString(kPrint, u"contact")};
}

bool PrintSettings::setTitle(const PrintTitle& title) {
    return file_
        .apply(platform::IniChanges()
                   .setString(kPrint, u"company", title.company)
                   .setString(kPrint, u"address", title.address)
                   .setString(kPrint, u"contact", title.contact))
        .ok();
}

} // namespace app
