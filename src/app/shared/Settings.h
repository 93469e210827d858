#pragma once

#include "online/ConnectionSettings.h"
#include "platform/IniFile.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The program's settings files, each behind a small accessor that knows its
// keys, their types and their defaults. Booleans are written as "1" and "0"; on
// reading, any non-zero integer is true and a missing key gives the default.
// Key names match without regard to letter case. An accessor reads its file
// when it is made; each setter writes its values to the file at once, in one
// atomic save, and returns false (the file unchanged) when the file cannot be
// written. A file larger than platform::kMaxSettingsFileSize is not read: it
// gives the defaults and is never replaced.
namespace app {

// Switches of config.ini [Config].
enum class ConfigFlag {
    Direct,       // "direct": direct connection (true) or proxy
    AutoSearch,   // the code database browser searches while the user types
    BrandLeft,    // a brand filter matches at the start of the brand name
    TypeByPage,   // device types are preselected from the page name
    IgnoreKey,    // a read skips the second memory area of the remote
    AutoIdentify, // after a read, the remote model is identified from the data
};

// The kinds of file whose folder the file dialogs remember.
enum class FileFolder {
    KeyText,  // key-map and Pronto text files ("IRFileFolder")
    Exchange, // ".QUZ" exchange files ("QUZFileFolder")
};

// config.ini in the user's folder: section [Config], and [updateinfo] with the
// version date of each installed data file.
class ConfigSettings {
public:
    static constexpr int DefaultModel = 0x0A0A;
    static constexpr int DefaultUsbModel = 0x0A0B;
    static constexpr int DefaultProxyPort = 8000;
    static inline const QString DefaultIgnoreHex = QStringLiteral("202D2E");
    static inline const QString DefaultAppDate = QStringLiteral("12/06/2012");

    // "config.ini" in the user's folder (UserFilePath).
    ConfigSettings();
    explicit ConfigSettings(QString path);

    bool flag(ConfigFlag which) const;
    bool setFlag(ConfigFlag which, bool on);

    QString proxyServer() const; // "proxySvr", empty when missing
    bool setProxyServer(const QString& host);
    // "proxtPort" as the settings dialog shows it: the stored text, empty when missing.
    QString proxyPortText() const;
    // "proxtPort" as the network clients use it: 8000 when missing or not a number.
    int proxyPort() const;
    bool setProxyPortText(const QString& port);

    // "ServiceUrl": the address of the online services ("http://host:port" or
    // "https://..."), empty when missing.
    QString serviceUrl() const;
    bool setServiceUrl(const QString& url);
    // How the network clients reach the services: "ServiceUrl", "direct",
    // "proxySvr" and "proxtPort".
    online::ConnectionSettings connection() const;

    // "lang" as stored, 0 when missing; see StartLanguage for the language it selects.
    int language() const;
    bool setLanguage(int language);

    // "ignore": the characters model-name searches ignore, stored as hexadecimal
    // pairs ("202D2E", space, "-" and ".", when missing). A pair that is not
    // hexadecimal gives "-. "; an odd last digit is dropped.
    std::string ignoreChars() const;
    bool setIgnoreChars(std::string_view chars);

    // "ModelUSB" (USB-model mode) or "Model": the last remote model loaded in that mode.
    int lastModel(bool usbMode) const;
    // Stores the model id for its mode and "ISUSB".
    bool setLastModel(int id, bool usbModel);

    // The folder a file of the kind was last chosen in; empty when missing. It
    // is stored as a file URL, so that any folder name survives the file's
    // code page.
    QString lastFolder(FileFolder kind) const;
    bool setLastFolder(FileFolder kind, const QString& folder);

    int advance() const;     // "Advance": 1 shows the code editor's advanced button; 0 when missing
    QString appDate() const; // "AppDate", "12/06/2012" when missing

    // [updateinfo]: the version date text of an installed data file.
    QString updateDate(QStringView dataFile, const QString& defaultDate = {}) const;
    bool setUpdateDate(QStringView dataFile, const QString& date);
    // Several data files' dates (file, date) in one save.
    bool setUpdateDates(const std::vector<std::pair<QString, QString>>& dates);

private:
    platform::IniFile file_;
};

// Looks up the dates of config.ini [updateinfo] as the file was at the first
// lookup, so that an index naming many files costs one read of the file.
std::function<QString(const QString& dataFile)> UpdateDateLookup();

// The 1-based UI language to start in from a stored "lang": the value is kept in
// one byte, and 0 or a value above the number of languages gives language 1.
int StartLanguage(int stored, int languageCount);

// "RestartApp.ini" [option] in the user's folder: the hand-over file of the
// edition switch, read by a separate restart program.
class RestartSettings {
public:
    RestartSettings(); // "RestartApp.ini" in the user's folder
    explicit RestartSettings(QString path);

    // "VersionChanged": the Tool menu shows the two edition items; false when missing.
    bool versionChanged() const;
    // "bVersion" (0 = the professional edition) and "USB" (the current model is a USB model).
    bool setEdition(int version, bool usbModel);

private:
    platform::IniFile file_;
};

// The three lines of the print title.
struct PrintTitle {
    QString company;
    QString address;
    QString contact;
    bool operator==(const PrintTitle&) const = default;
};

// "data\print.ini" [Print] in the user's folder; missing keys read as empty.
class PrintSettings {
public:
    PrintSettings(); // "data\print.ini" in the user's folder
    explicit PrintSettings(QString path);

    PrintTitle title() const;
    bool setTitle(const PrintTitle& title);

private:
    platform::IniFile file_;
};

} // namespace app
